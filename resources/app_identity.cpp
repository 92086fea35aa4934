// The desktop identity of a program's windows (see app_identity.h).
#include "app_identity.h"

#include <QGuiApplication>
#include <QIcon>

void SetDesktopIdentity(const QString& app) {
    const QString id = QStringLiteral(QV_APP_ID_DOMAIN ".") + app;
    QGuiApplication::setDesktopFileName(id);
    QIcon built_in;
    for (int size : {32, 128})
        built_in.addFile(QStringLiteral(":/app-icons/%1-%2.png").arg(app).arg(size));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(id, built_in));
}
