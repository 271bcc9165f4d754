#pragma once
// The server context: every request to the marking server, and everything the server said.
#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"

#include <QList>
#include <QString>

// One permission: a question group in a marking turn, with the user's settings for it.
struct TMyPermissionRecord {
    QString PermissionId;
    QString PermissionName;
    QString MarkConfig;
    int BufferSize = 0;
};

// One knowledge point of the question group.
struct TSubQuestion {
    QString SubId;
    QString SubName;
    double MinScore = 0;
    double MaxScore = 0;
    int ScoreX = 0;
    int ScoreY = 0;
    int FrameLeft = 0;
    int FrameTop = 0;
    int FrameRight = 0;
    int FrameBottom = 0;
    int FrameObject = -1;
};

// One cut region of a page image.
struct TCutRecord {
    int CutNo = 0;
    int PageNo = 0;
    int CutLeft = 0;
    int CutTop = 0;
    int CutRight = 0;
    int CutBottom = 0;
    int ImageNo = 0;
};

// Which page image the page view of the same index holds.
struct TImageSlot {
    int PageNo = 0; // -1 free, 0 fresh
    bool Loaded = false;
};

class TPublicFuctionObject {
public:
    TPublicFuctionObject(platform::HttpClient& http, platform::XmlDocument& xml);
    virtual ~TPublicFuctionObject();
    TPublicFuctionObject(const TPublicFuctionObject&) = delete;
    TPublicFuctionObject& operator=(const TPublicFuctionObject&) = delete;

    platform::HttpClient& Http() { return http_; }
    platform::XmlDocument& Xml() { return xml_; }

    // --- request frame ---
    // Every blank becomes "%20".
    static QString EncodeSpaces(const QString& url);
    // Removes every CR LF pair (a lone CR or LF stays).
    static QString StripLineBreaks(const QString& text);
    static QByteArray StripLineBreaks(const QByteArray& bytes);
    // Hardware address of the index-th network adapter, or empty.
    static QString ReadAdapterAddress(int index);
    // A request value built from user or server text: "%", "&", "+", "#" and control characters are
    // percent-encoded so the value cannot cut or add parameters. Blanks are left to EncodeSpaces / the
    // HTTP layer.
    static QString EncodeValue(const QString& value);
    // Reads an XML answer the way every request does: GET, strip CR LF pairs, an empty (blank) body
    // fails without touching the document, parse, at least two top-level nodes. `answer` receives the
    // answer element (top-level node 1). Returns false on any failure, never throws.
    bool LoadAnswer(const QString& url, platform::XmlNode* answer);
    // The same, throwing instead (platform::HttpError, platform::XmlError, or std::runtime_error for an
    // empty answer or one without an answer element).
    platform::XmlNode ReadAnswer(const QString& url);
    // GET and trim; true when the answer is exactly "成功". Never throws.
    bool ReadSuccessAnswer(const QString& url);

    // --- login and permissions ---
    bool ValidateUser(const QString& userId, const QString& password, const QString& type);
    int FindCurrentPermission() const;

    // --- question parameters ---
    bool GetParam(const QString& permissionId);
    // GetParam that, when it fails, puts back every field the request overwrote (PermissionId too): the
    // parameters in force stay with the permission they belong to.
    bool GetParamOrKeep(const QString& permissionId);
    // Whether the context holds the complete parameters of the current PermissionId (the last GetParam for
    // it succeeded); a paper may be loaded only then.
    bool HoldsCurrentParams() const;

    // --- paper, call-back, images ---
    bool GetQuestion();
    bool CallBack(int serial);
    QString PageImageUrl(int n) const;
    QString FullPaperImageUrl(int n) const;
    void ResetImageSlots();
    int FindImageSlot(int page) const;
    bool GetInfoParam();

    // --- uploads ---
    // Shows "交卷出错" through platform::Prompt when the request fails. `submarks` arrives encoded.
    bool SaveSymbol(const QString& submarks, const QString& tag, double mark, const QString& isExceptional,
                    const QString& description);
    // Throws platform::HttpError when the request itself fails. True when the answer carries the buffer
    // size the server now keeps (an integer "BufferSize"); only then is the current permission updated.
    bool SavePersonConfig(const QString& markConfig, int bufferSize);
    bool ResetBufferByUser();
    bool ChangePassword(const QString& newPassword);

    // --- fields ---
    QList<TMyPermissionRecord> Permissions;
    QList<TImageSlot> ImageSlots;
    QList<TCutRecord> Cuts;
    QList<TSubQuestion> SubQuestions;
    bool LoggedIn = false;
    // Why the last login failed before the server's own answer could be read: the login dialog then names
    // the address instead of showing an earlier attempt's message.
    enum class TLoginFault { None, Unreachable, UnreadableAnswer };
    TLoginFault LoginFault = TLoginFault::None;
    QString SystemType;
    QString BaseUrl;
    QString ServerAddress;
    QString UserId;
    QString OperMac;
    QString Password;
    QString UserName;
    QString PermissionId;
    QString ParamPermissionId; // the permission whose parameters GetParam last loaded completely
    QString StudentId;
    QString QuestionId;
    QString QuestionTitle;
    QString AllTurnInfo;
    QString Tag;
    QString Mark;
    double MinScore = 0;
    double FullMark = 0;
    double ScoreStep = 0;
    int BasicValue3 = 0;
    int BasicValue4 = 0;
    bool AutoKeepButton = false;
    bool AutoLoadPaper = false;
    bool PanelLeft = true;
    int InputMode = 0;
    QString Descrip;
    QString MarkType;
    int MarkTimes = 0;
    QString ImageRoot;
    int StudentIdStart = 0;
    int StudentIdLength = 0;
    int PaperPageCount = 0;
    int PageViewCount = 0;
    // A page count or page view count outside 0 .. kMaxPageCount is no real answer sheet (each page is a
    // blocking download): the answer that brings one fails at that value.
    static constexpr int kMaxPageCount = 1024;
    int InfoStartX = 0;
    int InfoStartY = 0;
    int InfoEndX = 0;
    int InfoEndY = 0;
    QString CutMode;
    QString ZoomSetting;
    QString MarkDesc;
    QString SymbolText;
    bool ViewQuestionName = false;
    QString MaskInfo;
    QString PaperValue8;
    bool StaticUserOpen = false;
    bool ChangePasswordOpen = false;
    bool OriPaperOpen = false;
    bool ViewPaperConfigOpen = false;

private:
    // GET `url`, strip CR LF pairs and parse into the shared document. False for an empty (blank)
    // answer, which leaves the document untouched; HTTP and parse errors are thrown.
    bool loadDocument(const QString& url);
    // "/GetImageFile" address of image n; `folder` goes between the group and the student folder.
    QString imageUrl(int n, const QString& folder, const QString& suffix) const;

    platform::HttpClient& http_;
    platform::XmlDocument& xml_;
};
