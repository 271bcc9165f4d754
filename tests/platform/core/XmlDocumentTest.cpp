/*
 * Tests XmlDocument, which loads answer bytes and exposes top-level nodes and their children
 * through XmlNode. The checks cover choosing the decoder from the declared encoding or a
 * byte-order mark, with UTF-8 when there is no declaration. They also cover the rules of
 * ChildValue, skipping layout blanks, and XmlError with an emptied document on bad input. External
 * entities must stay unread, and Clear must empty the document. gb2312 puts a GB2312 declaration
 * before GBK-encoded text, the form the servers send.
 */
#include "platform/core/XmlDocument.h"

#include "platform/core/Gbk.h"

#include <gtest/gtest.h>

using platform::XmlDocument;
using platform::XmlError;
using platform::XmlNode;

namespace {

QByteArray gb2312(const QString& element) {
    // The declaration is plain ASCII; only the element text goes through ToGbk.
    return QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>") + platform::ToGbk(element);
}

} // namespace

TEST(XmlDocument, ReadsGbkDeclaredAsGb2312) {
    // 喆 and 镕 are GBK characters outside GB2312; servers send them under a GB2312 declaration.
    XmlDocument doc;
    doc.Load(gb2312(QStringLiteral("<Root Name=\" 张喆 \"><V>成功镕</V></Root>")));
    // The declaration is top-level node 0, named xml, so the element is node 1.
    ASSERT_EQ(doc.TopLevelCount(), 2);
    EXPECT_EQ(doc.TopLevel(0).Name(), QStringLiteral("xml"));
    const XmlNode root = doc.TopLevel(1);
    EXPECT_EQ(root.Name(), QStringLiteral("Root"));
    // Attribute values keep their leading and trailing blanks.
    EXPECT_EQ(root.Attribute("Name"), QStringLiteral(" 张喆 "));
    EXPECT_EQ(root.ChildValue("V"), QStringLiteral("成功镕"));
}

TEST(XmlDocument, ReadsTheEncodingTheDeclarationNames) {
    XmlDocument doc;
    doc.Load(QByteArray("<?xml version='1.0' encoding='utf-8'?><R><V>") + QStringLiteral("成功").toUtf8() +
             "</V></R>");
    EXPECT_EQ(doc.TopLevel(1).ChildValue("V"), QStringLiteral("成功"));
    doc.Load(QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><R><V>\xB3\xC9</V></R>"));
    EXPECT_EQ(doc.TopLevel(1).ChildValue("V"), QStringLiteral("成"));
    QByteArray utf16("\xFF\xFE");
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><V>成</V></R>");
    // The FF FE mark announces little-endian UTF-16, matching the code units appended on a
    // little-endian host.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    doc.Load(utf16);
    ASSERT_EQ(doc.TopLevelCount(), 2);
    EXPECT_EQ(doc.TopLevel(1).ChildValue("V"), QStringLiteral("成"));
    // Without a declaration the bytes are UTF-8 and the answer element is the only node.
    doc.Load(QStringLiteral("<R><V>成</V></R>").toUtf8());
    ASSERT_EQ(doc.TopLevelCount(), 1);
    EXPECT_EQ(doc.TopLevel(0).ChildValue("V"), QStringLiteral("成"));
    // An index past the last node gives a null node instead of throwing.
    EXPECT_TRUE(doc.TopLevel(1).IsNull());
}

TEST(XmlDocument, ChildValueRules) {
    XmlDocument doc;
    doc.Load(gb2312("<R><A> x </A><B></B><C/><A>second</A><N><X>1</X></N><T>a<!--c-->b</T></R>"));
    const XmlNode r = doc.TopLevel(1);
    EXPECT_EQ(r.ChildValue("A"), QStringLiteral(" x ")); // first of that name, untrimmed
    EXPECT_EQ(r.ChildValue("B"), QString());
    EXPECT_EQ(r.ChildValue("C"), QString());
    EXPECT_EQ(r.ChildValue("Missing"), QString());
    EXPECT_EQ(r.ChildValue("a"), QString()); // names are case-sensitive
    // A comment between text pieces is dropped and the pieces are joined.
    EXPECT_EQ(r.ChildValue("T"), QStringLiteral("ab"));
    // A child that holds elements has no single value, so asking for it throws.
    EXPECT_THROW(r.ChildValue("N"), XmlError);
    EXPECT_EQ(r.Attribute("Missing"), QString());
}

TEST(XmlDocument, ChildNodesByPositionSkipLayoutBlanks) {
    XmlDocument doc;
    doc.Load(gb2312("<R>\n  <P><Id>1</Id></P>\n  <!-- note -->\n  <Q><Id>2</Id></Q>\n</R>"));
    const XmlNode r = doc.TopLevel(1);
    // Blank-only text between the children is not counted, but the comment is.
    ASSERT_EQ(r.ChildCount(), 3);
    EXPECT_EQ(r.Child(0).ChildValue("Id"), QStringLiteral("1"));
    EXPECT_EQ(r.Child(1).Name(), QStringLiteral("#comment"));
    EXPECT_EQ(r.Child(2).Name(), QStringLiteral("Q"));
    EXPECT_TRUE(r.Child(3).IsNull());
    EXPECT_TRUE(r.Child(-1).IsNull());
    // Text of Q gives the text inside its Id child, whereas ChildValue throws for a child holding
    // elements.
    EXPECT_EQ(r.Child(2).Text(), QStringLiteral("2"));
}

TEST(XmlDocument, ParseErrorsThrowAndLeaveTheDocumentEmpty) {
    const QByteArray bad[] = {
        "",
        "   ",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><R><A></R>",
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>",
        "not xml at all",
        "<R/><R/>",
        "<?xml version=\"1.0\" encoding=\"NO-SUCH-CHARSET\"?><R/>",
    };
    for (const QByteArray& bytes : bad) {
        SCOPED_TRACE(bytes.toStdString());
        XmlDocument doc;
        // Loading a good document first shows that a failing Load also drops the earlier content.
        doc.Load(gb2312("<Old/>"));
        EXPECT_THROW(doc.Load(bytes), XmlError);
        EXPECT_EQ(doc.TopLevelCount(), 0);
        EXPECT_TRUE(doc.IsEmpty());
        EXPECT_TRUE(doc.TopLevel(0).IsNull());
    }
}

TEST(XmlDocument, ExternalEntitiesAreNeverRead) {
    XmlDocument doc;
    doc.Load("<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R>&x;</R>");
    ASSERT_FALSE(doc.IsEmpty());
    // The document type counts as a top-level node; the element follows it.
    ASSERT_EQ(doc.TopLevelCount(), 2);
    const XmlNode r = doc.TopLevel(1);
    EXPECT_EQ(r.Name(), QStringLiteral("R"));
    // The entity reference is left unexpanded, so the element's text is empty.
    EXPECT_EQ(r.Text(), QString());
}

TEST(XmlDocument, ClearForgetsTheAnswer) {
    XmlDocument doc;
    doc.Load(gb2312("<R/>"));
    doc.Clear();
    EXPECT_EQ(doc.TopLevelCount(), 0);
    EXPECT_TRUE(doc.TopLevel(0).IsNull());
    // A null node answers ChildValue with an empty string rather than throwing.
    EXPECT_EQ(doc.TopLevel(0).ChildValue("x"), QString());
}
