// The program's own help window: a browser for the HTML help pages beside the program.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent);
    /// Shows the page; a missing file is reported in the window itself.
    void ShowFile(const QString& path);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QString home_;
};
