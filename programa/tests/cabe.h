#pragma once
// Whether a window's texts fit: walks the toolkit's own tree of a program window (every
// control, the rows and fields of record-form pages, the rows and headings of grids), each
// with the font it draws with and its rectangle clipped by its containers, and reports
//   - a text whose lines are taller than what shows of its control ("altura"),
//   - a fixed caption wider than what shows of its control ("largura"),
//   - a one-line field narrower than its value's length in the characters it accepts,
//   - two visible sibling controls that overlap ("sobreposição"; pictures and gauges count,
//     a container and its content do not),
//   - a column heading ("cabeçalho") or the widest value of a number column wider than its
//     column,
//   - a window narrower than its title in the desktop's title font and the frame's buttons,
//   - a text in a framed box that comes within a few pixels of the frame ("margem"),
//   - a container whose controls take a share of its spare width and leave a band empty at
//     their right ("faixa vazia"),
//   - an arrow beside an edit box whose list does not open under the whole box ("lista"),
//   - a window that does not draw with the dialogs' font ("fonte"),
//   - a band left empty above or below the controls of a window at its least height, or across
//     it between them ("faixa vazia"),
//   - a window whose least size is larger than the screen ("tela"), with the child that keeps
//     it from fitting, named as the layout engine names it.

#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class QFont;
class QFileDialog;
class QMenu;
class QTreeView;
class QWidget;

namespace vorlap {
class CONTINENTE;
class TABFORM;
} // namespace vorlap

namespace vorlap::percurso {

struct Achado {
    std::string janela; // the window's title (Windows-1252)
    std::string tipo;   // "altura", "largura", "comprimento", "sobreposição", "título", "tela",
                        // "cabeçalho", "fonte", "faixa vazia", "margem", "lista"
    std::string controle; // the control's class
    std::string texto;    // the text concerned (Windows-1252)
    QRect ret;            // what shows of the control, in the window's coordinates
    QSize precisa;        // what the text needs
    // One line for a test's messages, in UTF-8.
    std::string resumo() const;
};

// The findings of one program window (a toplevel widget that is the form of a JANELA);
// nothing for other windows.
std::vector<Achado> confereTextos(QWidget* janela);

// The findings of a menu whose captions hold a tab (the caption, then its description in a
// column of their own): the menu is no wider than its widest caption and widest description
// side by side with a few letters between them (else "faixa vazia", with the most it may be).
std::vector<Achado> confereMenu(QMenu* menu);

// The height a line of the font needs to show whole: its ascent and descent, and the ink of its
// deepest descenders (g, j, p, q, y, ç) where they reach below the descent the font declares.
int alturaLinhaInteira(const QFont& font);

// The record-form page of a window, found in its control tree; null when it has none.
TABFORM* paginaDe(CONTINENTE* k);

// Whether the widget is the form of one of the program's windows.
bool ehJanelaDoPrograma(QWidget* janela);

// A folder "Escolhas" inside `base`, holding two subfolders and three files, as a file or folder
// chooser meets them; its path.
std::string pastaComConteudo(const std::string& base);

// Whether the heading of the column is cut by its column's width or by the view's edge.
bool cabecalhoCortado(const QTreeView* view, int coluna);

// Shows the folder in the chooser's detail view, waits until the view has read its `linhas`
// rows and dated each, and gives the headings (UTF-8) that show cut; "sem vista detalhada" when
// the chooser has no such view.
std::vector<std::string> cabecalhosCortados(QFileDialog* chooser, const std::string& pasta,
                                            int linhas);

} // namespace vorlap::percurso
