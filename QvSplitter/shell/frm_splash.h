// The splash window shown while the program starts.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <functional>

class frmSplash : public QFrame {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    /// Runs once when the splash closes, whatever closed it.
    std::function<void()> onClosed;

    QLabel* Picture1 = nullptr;
    QLabel* Label3_0 = nullptr;  // red title
    QLabel* Label3_1 = nullptr;  // yellow title
    QLabel* Label2 = nullptr;    // version
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool closed_ = false;
};
