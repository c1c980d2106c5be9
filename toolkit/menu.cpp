#include "toolkit/menu.h"

#include "support/gdi.h"
#include "support/qtext.h"
#include "toolkit/controles.h"
#include "toolkit/despacho.h"
#include "toolkit/janela.h"
#include "toolkit/recursos.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace vorlap {

namespace {

// The menus' look: the application's, except that an entry whose caption holds a tab (the
// caption, then a description in a column of its own) is as wide as its caption and a gap of
// three letters; the menu adds the widest description once. (Some styles count the
// description's column in each entry as well, which doubles it.)
class EstiloMenu : public QProxyStyle {
public:
    // Over a style of the application's kind, which it owns.
    EstiloMenu() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const qsizetype tab = item && type == CT_MenuItem ? item->text.indexOf(QChar('\t')) : -1;
        if (tab < 0) return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionMenuItem plain = *item;
        plain.text = item->text.left(tab);
        plain.reservedShortcutWidth = 0;
        QSize s = QProxyStyle::sizeFromContents(type, &plain, size, widget);
        s.rwidth() += 3 * item->fontMetrics.averageCharWidth();
        return s;
    }
};

// The one look of the program's menus, made at the first menu and ended with the application.
QStyle* estiloMenu() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new EstiloMenu;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

QIcon figura(const std::shared_ptr<BITMAP>& sheet, int cell) {
    if (!sheet || cell < 1 || cell > sheet->nMaxCel) return {};
    const std::shared_ptr<QImage> image = gdiBitmap(sheet->hHandle());
    if (!image) return {};
    return QIcon(QPixmap::fromImage(image->copy(sheet->cellRect(cell)).scaled(16, 16)));
}

} // namespace

std::string cTextoMenu(const std::string& caption) {
    std::string text;
    for (char c : caption) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

MENU::MENU() : menu_(new QMenu), proprio_(true) {
    menu_->setStyle(estiloMenu());
}

MENU::MENU(QMenu* menu) : menu_(menu) {
    if (menu_) menu_->setStyle(estiloMenu());
}

MENU::~MENU() {
    submenus_.clear();
    if (proprio_ && menu_) menu_->deleteLater();
}

void MENU::NovoItem(const std::string& caption, Acao action, const std::string& hint, bool enabled,
                    std::shared_ptr<BITMAP> sheet, int cell) {
    if (!menu_) return;
    QAction* item = menu_->addAction(toQString(cTextoMenu(caption)));
    item->setEnabled(enabled);
    if (!hint.empty()) item->setStatusTip(toQString(hint));
    const QIcon icon = figura(sheet, cell);
    if (!icon.isNull()) item->setIcon(icon);
    QObject::connect(item, &QAction::hovered, item, [hint] { EXIBEMSGSTATUS(hint); });
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] {
        EXIBEMSGSTATUS({});
        if (action) executaBloco(action);
    });
}

MENU* MENU::NovoSubmenu(const std::string& caption) {
    if (!menu_) return nullptr;
    QMenu* sub = menu_->addMenu(toQString(cTextoMenu(caption)));
    submenus_.push_back(std::make_unique<MENU>(sub));
    return submenus_.back().get();
}

void MENU::Separador() {
    if (menu_) menu_->addSeparator();
}

void MENU::Popup(int x, int y) {
    if (menu_) menu_->exec(QPoint(x, y));
}

int MENU::nItens() const {
    return menu_ ? static_cast<int>(menu_->actions().size()) : 0;
}

BARRAMENU::BARRAMENU() : barra_(new QMenuBar) {}

BARRAMENU::~BARRAMENU() {
    menus_.clear();
    if (barra_) barra_->deleteLater();
}

MENU* BARRAMENU::NovoMenu(const std::string& caption) {
    QMenu* menu = barra_->addMenu(toQString(cTextoMenu(caption)));
    menus_.push_back(std::make_unique<MENU>(menu));
    return menus_.back().get();
}

void BARRAMENU::Instala(std::unique_ptr<BARRAMENU> bar, JANELAAPLICATIVO* window) {
    if (!window) return;
    window->DefineBarraMenu(std::shared_ptr<BARRAMENU>(std::move(bar)));
}

} // namespace vorlap
