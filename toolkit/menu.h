#pragma once
// Menus: the menu bar of an application window with its menus and submenus, and pop-up menus.
// An item has a caption (shown as written: "&" is no access key), an optional status hint
// shown in the status bar while the item is highlighted, an action, an enabled flag and an
// optional 16 x 16 picture taken from a cell of a bitmap sheet. Actions run through the
// toolkit's dispatcher.

#include "toolkit/controle.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <string>

namespace vorlap {

class BITMAP;
class JANELAAPLICATIVO;
class JANELA;

class MENU {
public:
    // A menu of its own (a pop-up), or the menu that BARRAMENU::NovoMenu or NovoSubmenu made.
    MENU();
    explicit MENU(QMenu* menu);
    ~MENU();
    MENU(const MENU&) = delete;
    MENU& operator=(const MENU&) = delete;

    void NovoItem(const std::string& caption, Acao action, const std::string& hint = {},
                  bool enabled = true, std::shared_ptr<BITMAP> sheet = {}, int cell = 0);
    // A submenu, owned by this menu.
    MENU* NovoSubmenu(const std::string& caption);
    void Separador();
    // Opens the menu at a point of the screen and returns when it closes (its action, if one
    // was chosen, has run).
    void Popup(int x, int y);
    int nItens() const;
    QMenu* qMenu() const { return menu_; }

private:
    QPointer<QMenu> menu_;
    bool proprio_ = false;
    std::vector<std::unique_ptr<MENU>> submenus_;
};

class BARRAMENU {
public:
    BARRAMENU();
    ~BARRAMENU();
    BARRAMENU(const BARRAMENU&) = delete;
    BARRAMENU& operator=(const BARRAMENU&) = delete;

    MENU* NovoMenu(const std::string& caption);
    // Puts the bar on the window, replacing its previous bar, which is destroyed; the window
    // owns the bar from then on.
    static void Instala(std::unique_ptr<BARRAMENU> bar, JANELAAPLICATIVO* window);
    QMenuBar* qBarra() const { return barra_; }
    int nMenus() const { return static_cast<int>(menus_.size()); }

private:
    QPointer<QMenuBar> barra_;
    std::vector<std::unique_ptr<MENU>> menus_;
};

// A caption as the menu shows it: every "&" doubled, so no access key is made.
std::string cTextoMenu(const std::string& caption);

} // namespace vorlap
