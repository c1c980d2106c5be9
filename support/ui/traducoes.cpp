#include "support/ui/traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace vorlap {

bool instalaTraducoesQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Once per application: the translator lives as long as the application does.
    static QPointer<QTranslator> installed;
    if (installed && installed->parent() == app) return true;
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

} // namespace vorlap
