// The display-only enhancement of the paper for faint scans: contrast stretch, darker light strokes and
// inversion, each a checkable action with a key and an item of the tool-bar menu "显示增强", remembered in
// "Config.InI". It changes what the main view and the thumbnail paint, never the composed picture, the
// marks or anything uploaded.
#include "marking/ToolIcons.h"
#include "marking/UntMainWindow.h"
#include "platform/core/ProfileFile.h"
#include "platform/ui/ImageView.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kSection = QStringLiteral("ViewPaper");

struct EnhanceActionDef {
    QAction* TFrmMainWindow::*action;
    const char* name;
    QString caption;
    QString hint;
    // Shift+Ctrl with a letter: no score key (digits, ".", "-", Enter, Backspace, arrows) is taken.
    QKeySequence shortcut;
    QString configKey;
};

const std::vector<EnhanceActionDef>& EnhanceActionDefs() {
    static const std::vector<EnhanceActionDef> defs = {
        {&TFrmMainWindow::ActEnhanceStretch, "ActEnhanceStretch", QStringLiteral("对比度拉伸"),
         QStringLiteral("把试卷图像最暗处拉到黑、最亮处拉到白(只改变显示),快捷键Ctrl+Shift+L"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), QStringLiteral("EnhanceStretch")},
        {&TFrmMainWindow::ActEnhanceDarken, "ActEnhanceDarken", QStringLiteral("加深浅色笔迹"),
         QStringLiteral("加深浅淡的笔迹(只改变显示),快捷键Ctrl+Shift+D"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), QStringLiteral("EnhanceDarken")},
        {&TFrmMainWindow::ActEnhanceInvert, "ActEnhanceInvert", QStringLiteral("反色显示"),
         QStringLiteral("黑白反转显示试卷图像(只改变显示),快捷键Ctrl+Shift+I"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), QStringLiteral("EnhanceInvert")},
    };
    return defs;
}

} // namespace

void TFrmMainWindow::CreateDisplayEnhancement() {
    const platform::ProfileFile config = ConfigFile();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuDisplayEnhance"));
    for (const EnhanceActionDef& def : EnhanceActionDefs()) {
        auto* action = new QAction(def.caption, this);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setToolTip(def.hint);
        action->setShortcut(def.shortcut);
        action->setCheckable(true);
        action->setChecked(config.ReadBool(kSection, def.configKey, false));
        addAction(action); // short-cuts work wherever the focus is in the window
        menu->addAction(action);
        this->*def.action = action;
        connect(action, &QAction::toggled, this, [this] { DisplayEnhanceToggled(); });
    }

    btnDisplayEnhance = new QToolButton(RzToolbar2);
    btnDisplayEnhance->setObjectName(QStringLiteral("btnDisplayEnhance"));
    btnDisplayEnhance->setText(QStringLiteral("显示增强"));
    btnDisplayEnhance->setIcon(marking::ToolIcon(marking::ToolGlyph::Enhance));
    btnDisplayEnhance->setToolTip(QStringLiteral("淡的扫描图像看得更清楚(只改变显示,不改变提交的内容)"));
    // As narrow as the other view buttons: the working tool bar has no room to spare.
    btnDisplayEnhance->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnDisplayEnhance->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    btnDisplayEnhance->setPopupMode(QToolButton::InstantPopup);
    btnDisplayEnhance->setMenu(menu);
    // With the other view buttons: after rotate, before the whole paper.
    QAction* before = nullptr;
    for (QAction* a : RzToolbar2->actions())
        if (QWidget* w = RzToolbar2->widgetForAction(a); w && w->objectName() == QLatin1String("btnViewOri"))
            before = a;
    if (before)
        RzToolbar2->insertWidget(before, btnDisplayEnhance);
    else
        RzToolbar2->addWidget(btnDisplayEnhance);
    ApplyDisplayEnhancement();
}

void TFrmMainWindow::ApplyDisplayEnhancement() {
    platform::DisplayEnhancement enhancement;
    enhancement.stretch = ActEnhanceStretch->isChecked();
    enhancement.darken = ActEnhanceDarken->isChecked();
    enhancement.invert = ActEnhanceInvert->isChecked();
    ViewImageEnVect->SetDisplayEnhancement(enhancement);
    MyImageEnView->SetDisplayEnhancement(enhancement);
}

void TFrmMainWindow::DisplayEnhanceToggled() {
    ApplyDisplayEnhancement();
    platform::ProfileFile config = ConfigFile();
    for (const EnhanceActionDef& def : EnhanceActionDefs())
        config.WriteBool(kSection, def.configKey, (this->*def.action)->isChecked());
}
