/*
 * Gathers what the dialog needs: the class name, read from the INFOFILE resource and converted to
 * UTF-8, Qt's Japanese texts, and a DialogContext with the folders, fonts and displays.
 */
#include "ToolStart.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/ConfigKeys.h"
#include "core/TextProperty.h"
#include "platform/Encoding.h"
#include "platform/Folders.h"
#include "platform/Resource.h"

namespace config {

QString gameClassName() {
    const platform::ResourceView info = platform::findResource("INFOFILE");
    TextProperty table(reinterpret_cast<const char*>(info.data), info.size);
    return QString::fromStdString(platform::sjisToUtf8(table.getString(cfg::infoClassName)));
}

void installTranslations(QApplication& app) {
    // The app is the parent and deletes it, also when no translation is found.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qt);
    }
}

DialogContext machineContext(gfx::System* displays) {
    DialogContext c;
    QString program = QString::fromStdString(platform::programFolder());
    while (program.size() > 1 && program.endsWith(QLatin1Char('/'))) program.chop(1);
    c.programFolder = program;
    c.documentsFolder = QString::fromStdString(platform::documentsFolder());
    c.className = gameClassName();
    c.displays = displays;
    c.fonts = platform::defaultFontSearch();
    return c;
}

}  // namespace config
