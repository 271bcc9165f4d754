#pragma once
// The marking workstation.
#include <QMainWindow>

class TPublicFuctionObject;

class TFrmMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMainWindow(TPublicFuctionObject& context, QWidget* parent = nullptr);

private:
    TPublicFuctionObject& context_;
};
