#include "support/ui/traducoes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

namespace vorlap {

namespace {

// The texts Qt's own Portuguese catalogue lacks: what a file dialog calls a folder, a link and
// a drive.
class TraducoesProprias : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 &&
            qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Pasta");
        if (qstrcmp(source, "Shortcut") == 0) return QStringLiteral("Atalho");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Unidade");
        if (qstrcmp(source, "File") == 0) return QStringLiteral("Arquivo");
        return {};
    }
};

QLocale portugues() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// The file dialog's view of the file system as the examiner reads it, whatever the system's
// locale: the type of an entry in Portuguese ("Pasta", "Arquivo PDF"), the modification date
// and the size written the Brazilian way.
class ModeloPortugues : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!fs || role != Qt::DisplayRole || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = fs->fileInfo(source);
        switch (index.column()) {
        case 1:
            if (fs->isDir(source)) return QString();
            return portugues().formattedDataSize(info.size());
        case 2: {
            if (fs->isDir(source)) return QStringLiteral("Pasta");
            if (info.isSymLink()) return QStringLiteral("Atalho");
            const QString suffix = info.suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("Arquivo")
                                    : QStringLiteral("Arquivo ") + suffix;
        }
        case 3:
            return portugues().toString(fs->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// The columns of the detail view, widened to their heading and their widest value: none is cut.
void alargaColunas(QFileDialog* dialog) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model()) return;
    QHeaderView* header = view->header();
    const QAbstractItemView* cells = view; // the widest value of a column, as a list reads it
    for (int c = 1; c < header->count(); ++c) {
        const int needed = std::max(header->sectionSizeHint(c), cells->sizeHintForColumn(c));
        if (header->sectionSize(c) >= needed) continue;
        // The last column, stretched to what the others leave, keeps its width instead.
        if (c == header->count() - 1) header->setStretchLastSection(false);
        header->resizeSection(c, needed);
    }
    // The names give up what the other columns need to show inside the view, down to their
    // heading's width.
    int others = 0;
    for (int c = 1; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) others += header->sectionSize(c);
    const int room = view->viewport()->width() - others;
    if (room < header->sectionSize(0))
        header->resizeSection(0, std::max(room, header->sectionSizeHint(0)));
}

// Gives every file dialog of the application, the program's own and those Qt opens (the print
// dialog's file chooser), the Portuguese model before it first shows.
class FiltroDialogosDeArquivo : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(o); dialog && !dialog->proxyModel()) {
                dialog->setProxyModel(new ModeloPortugues(dialog));
                alargaColunas(dialog);
                // Again once the dialog has its size on the screen.
                QTimer::singleShot(0, dialog, [dialog] { alargaColunas(dialog); });
                if (auto* fs = dialog->findChild<QFileSystemModel*>())
                    QObject::connect(
                        fs, &QFileSystemModel::directoryLoaded, dialog,
                        [dialog] { alargaColunas(dialog); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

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
    // Consulted before Qt's catalogue, for what that one lacks.
    QCoreApplication::installTranslator(new TraducoesProprias(app));
    app->installEventFilter(new FiltroDialogosDeArquivo(app));
    installed = translator;
    return true;
}

} // namespace vorlap
