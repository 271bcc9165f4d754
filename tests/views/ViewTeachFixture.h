#pragma once
// The commentary viewer against a loopback server: scripted answers for its five requests and real JPEG
// images served by file name ("<student>_<n>").
#include "views/UntViewTeach.h"

#include "platform/core/Prompt.h"
#include "platform/ui/ImageView.h"
#include "tests/platform/ui/ImageViewTestSupport.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/gui/Keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <mutex>

class ViewTeachTest : public ServerContextTest {
protected:
    using Answer = tallyra::test::LoopbackServer::Answer;

    void SetUp() override {
        ServerContextTest::SetUp();
        ctx.ServerAddress = server.Address();
        server.SetFallback([this](const QByteArray& target) {
            static const QRegularExpression file(QStringLiteral("\\\\([^\\\\]+)\\.jpg&"));
            const auto match = file.match(QString::fromLatin1(target));
            std::lock_guard<std::mutex> guard(lock);
            const auto it = match.hasMatch() ? images.find(match.captured(1)) : images.end();
            if (it == images.end()) return tallyra::test::LoopbackServer::Status(404);
            return Answer{it->second, 200, 0, "image/jpeg"};
        });
        answerXml("/QuerySubject", QStringLiteral("<Subjects><Row><Subject>SX:数学</Subject></Row>"
                                                  "<Row><Subject>WL:物理</Subject></Row></Subjects>"));
        answerXml("/QueryClass", QStringLiteral("<Classes><Row><Class>07:高二(7)班</Class></Row>"
                                                "<Row><Class>08:高二(8)班</Class></Row></Classes>"));
        answerXml("/QueryQuestion", QStringLiteral("<Questions><Row><QuestionId>Q17</QuestionId>"
                                                   "<QuestionName>第17题</QuestionName></Row>"
                                                   "<Row><QuestionId>Q03</QuestionId>"
                                                   "<QuestionName>第3题</QuestionName></Row></Questions>"));
    }

    // The cut answer: `cut` and `paper` as the element texts.
    void AnswerCuts(const QString& cut, const QString& paper) {
        answerXml("/GetCutParam",
                  QStringLiteral("<CutParam><Cut>%1</Cut><Paper>%2</Paper></CutParam>").arg(cut, paper));
    }
    // Paper values with image folders from the first two characters of the student id.
    static QString Paper(int pageViews, const QString& cutMode) {
        return QStringLiteral("D:\\img,1,2,2,%1,Q17,%2,否").arg(pageViews).arg(cutMode);
    }

    struct Student {
        QString id, name, lastMark, turns;
    };
    void AnswerStudents(const QList<Student>& students) {
        QString rows;
        for (const Student& s : students)
            rows += QStringLiteral("<Row><StudentId>%1</StudentId><Name>%2</Name><Lastmark>%3</Lastmark>"
                                   "<AllTurnInfo>%4</AllTurnInfo></Row>")
                        .arg(s.id, s.name, s.lastMark, s.turns);
        answerXml("/QueryStQuestion", QStringLiteral("<Students>%1</Students>").arg(rows));
    }

    // Serves `image` as "<student>_<n>.jpg"; a null image takes it away (404).
    void Serve(const QString& name, const QImage& image) {
        std::lock_guard<std::mutex> guard(lock);
        if (image.isNull())
            images.erase(name);
        else
            images[name] = tallyra::test::JpegOf(image);
    }

    // How many requests asked for something containing `piece`.
    int Count(const QByteArray& piece) const {
        int n = 0;
        for (const QByteArray& t : server.Targets())
            n += t.contains(piece) ? 1 : 0;
        return n;
    }

    std::unique_ptr<TFrmViewTech> Open() {
        auto w = std::make_unique<TFrmViewTech>(ctx);
        w->show();
        return w;
    }
    // What the user does by picking an item of a box.
    static void Pick(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Subject, class and question group picked in turn (the first item of each).
    std::unique_ptr<TFrmViewTech> OpenAtQuestion(int question = 0) {
        auto w = Open();
        Pick(w->ComboBoxSubject, 0);
        Pick(w->ComboBoxClass, 0);
        Pick(w->ComboBoxQuestionId, question);
        return w;
    }
    static void Select(TFrmViewTech& w, int row) {
        w.ListView->setCurrentItem(w.ListView->topLevelItem(row));
    }

    static void Activate(TFrmViewTech& w) { tallyra::test::ActivateWindow(w); }
    static void Key(Qt::Key key) { tallyra::test::PressKey(key); }
    // Item `index` of a box picked with the keyboard: the box takes the focus, F4 opens its list, the
    // arrow keys go to the item and Enter picks it.
    static void Choose(QComboBox* box, int index) {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        Key(Qt::Key_F4);
        ASSERT_TRUE(box->view()->isVisible());
        Key(Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        ASSERT_FALSE(box->view()->isVisible());
    }
    // A click on a student's row of the list.
    static void ClickStudent(TFrmViewTech& w, int row) {
        QTreeWidgetItem* item = w.ListView->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(w.ListView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.ListView->visualItemRect(item).center());
    }

    platform::ScriptedPrompt prompt;
    std::mutex lock;
    std::map<QString, QByteArray> images;
};
