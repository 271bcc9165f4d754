#pragma once
// The commentary viewer: a reviewer browses a class and sees each student's marked answer.
#include <QMainWindow>

class TPublicFuctionObject;

class TFrmViewTech : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmViewTech(TPublicFuctionObject& context, QWidget* parent = nullptr);

private:
    TPublicFuctionObject& context_;
};
