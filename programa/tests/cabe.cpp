#include "programa/tests/cabe.h"

#include "data/base/shareddbf.h"
#include "data/navegador/swbrowser.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/medidas.h"
#include "toolkit/popup.h"
#include "toolkit/radio.h"
#include "toolkit/tabela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <typeinfo>

namespace vorlap::percurso {

// The height a line of the font needs to show whole: its ascent and descent, and the ink of its
// deepest descenders where they reach below the descent the font declares.
int alturaLinhaInteira(const QFont& font) {
    const QFontMetricsF f(font);
    const double ink = f.tightBoundingRect(QString::fromLatin1("gjpqy\xE7,;")).bottom();
    return std::max(QFontMetrics(font).height(),
                    static_cast<int>(std::ceil(f.ascent() + std::max(ink, f.descent()) - 1e-6)));
}

namespace {

// A font's metrics with the height of its whole line.
class Metrica : public QFontMetrics {
public:
    explicit Metrica(const QFont& font) : QFontMetrics(font), linha_(alturaLinhaInteira(font)) {}
    int linha() const { return linha_; }

private:
    int linha_;
};

// The width a window needs for its title bar to show its title whole: the title in the
// desktop's title font, and the room of the frame's icon and buttons.
int larguraDoTitulo(const std::string& title) {
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return fm.horizontalAdvance(toQString(title)) + 120;
}

std::string nomeDaClasse(const std::type_info& type) {
    std::string n = type.name();
    // The mangled name of a class of the namespace: N6vorlap<len><name>E.
    const auto at = n.find("vorlap");
    if (at == std::string::npos) return n;
    std::size_t p = at + 6;
    std::size_t len = 0;
    while (p < n.size() && n[p] >= '0' && n[p] <= '9')
        len = len * 10 + static_cast<std::size_t>(n[p++] - '0');
    return n.substr(p, len);
}

template <class T>
std::string classe(const T* object) {
    return nomeDaClasse(typeid(*object));
}

// The lines of a shown text.
QStringList linhas(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    return t.split(QChar('\n'));
}

int larguraMaior(const QStringList& lines, const Metrica& fm) {
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    return w;
}

// What shows of a widget, in the window's coordinates: its rectangle clipped by every widget
// it lies in.
QRect visivel(const QWidget* w, const QWidget* top) {
    QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return r & top->rect();
}

// The layout box of a control on its container's base widget, in the window's coordinates.
QRect caixa(const CONTROLE* c, const QWidget* top) {
    const CONTINENTE* k = c->oContinente();
    if (!k || !k->oC3base) return {};
    QPoint p(k->nXcliente(c->nX), k->nYcliente(c->nY));
    if (k->oC3base != top) p = k->oC3base->mapTo(top, p);
    return QRect(p, QSize(c->nLarg, c->nAlt));
}

class Verificador {
public:
    Verificador(QWidget* top, JANELA* janela) : top_(top), janela_(janela) {
        titulo_ = fromQString(top->windowTitle());
    }

    std::vector<Achado> achados;

    void confere() {
        confereTitulo();
        confereFonte();
        percorre(janela_, top_->rect());
        confereFaixas();
        confereLargura(janela_);
        confereTela();
    }

private:
    void achou(const std::string& tipo, const std::string& controle, const std::string& texto,
               const QRect& ret, const QSize& precisa) {
        achados.push_back({titulo_, tipo, controle, texto, ret, precisa});
    }

    // Reports a text taller or wider than what shows of its control.
    void mede(const std::string& controle, const std::string& texto, const QRect& ret,
              const QSize& precisa, bool largura = true) {
        if (ret.height() < precisa.height())
            achou("altura", controle, texto, ret, precisa);
        else if (largura && ret.width() < precisa.width())
            achou("largura", controle, texto, ret, precisa);
    }

    void confereTitulo() {
        if (titulo_.empty()) return;
        const int need = larguraDoTitulo(titulo_);
        if (top_->width() < need)
            achou("título"_w, "JANELA", titulo_, top_->rect(), QSize(need, top_->height()));
    }

    // The window draws with the dialogs' font (the system font the examiner chose): a window
    // left with the framework's own font shows its texts smaller or larger than the others.
    void confereFonte() {
        std::string face;
        int size = 0;
        bool bold = false, italic = false;
        SWFONTE(nullptr, face, size, bold, italic);
        const QWidget* base = janela_->oC3base ? janela_->oC3base.data() : top_;
        const QFont f = base->font();
        const int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        if (fromQString(f.family()) != face || px != size || f.bold() != bold)
            achou("fonte", "JANELA",
                  fromQString(f.family()) + " " + std::to_string(px) +
                      (f.bold() ? " negrito" : "") + " em vez de " + face + " " +
                      std::to_string(size) + (bold ? " negrito" : ""),
                  top_->rect(), QSize());
    }

    // At the window's least height the children the user sees reach its top and its foot: a
    // band higher than the border and a group gap above or below every child is room the
    // layout keeps empty (a content centred over the buttons at the foot of a dialog leaves
    // above it a band as high as the buttons). A height that a rule fixes is left out. (The
    // width is not checked: a window as wide as its title or its toolbar leaves room at the
    // side of a narrower content.)
    void confereFaixas() {
        JANELA* j = janela_;
        if (!j->lTemSeqCalc() || j->aoFilho.empty()) return;
        if (j->nRegraAltMin != TAM_MINIMIZA && j->nRegraAltMin != TAM_AUTO) return;
        const int w = j->nLargMin, h = j->nAltMin;
        j->lCalcPosFilhos(w, h, false);
        int top = INT_MAX, bottom = INT_MIN;
        struct Faixa {
            int topo, base;
            std::string texto;
        };
        std::vector<Faixa> faixas; // what each child covers
        for (CONTROLE* c : j->aoFilho) {
            if (!c || c->lFinalizado || !c->lVisivel(true) || c->nLarg <= 0 || c->nAlt <= 0)
                continue;
            if (dynamic_cast<JANELA*>(c) || (c->oC3 && c->oC3->isWindow())) continue;
            top = std::min(top, c->nY);
            bottom = std::max(bottom, c->nY + c->nAlt);
            faixas.push_back({c->nY, c->nY + c->nAlt, textoDe(c)});
        }
        j->lCalcPosFilhos(j->nLarg, j->nAlt, false);
        if (top == INT_MAX) return;
        const int slack = j->nDyBorda + j->nDyGrupo, usableH = h - j->nAltInutil;
        const auto faixa = [&](const std::string& where, const QRect& band) {
            achou("faixa vazia", "JANELA", where + " dos controles", band, QSize(0, slack));
        };
        if (top > slack) faixa("acima", QRect(0, 0, w, top));
        if (usableH - bottom > slack) faixa("abaixo", QRect(0, bottom, w, usableH - bottom));
        // Across a window of fixed height between its controls: a band that no control the
        // user sees covers, higher than the group gap and the border (a hidden group that
        // keeps its place). (A window the user makes taller stretches its content.)
        if (j->nFracDy != 0) return;
        std::sort(faixas.begin(), faixas.end(),
                  [](const Faixa& x, const Faixa& y) { return x.topo < y.topo; });
        const Faixa* acima = faixas.empty() ? nullptr : &faixas.front();
        for (const Faixa& f : faixas) {
            if (f.topo - acima->base > slack)
                achou("faixa vazia", "JANELA",
                      "entre \"" + acima->texto + "\" e \"" + f.texto + "\"",
                      QRect(0, acima->base, w, f.topo - acima->base), QSize(0, slack));
            if (f.base > acima->base) acima = &f;
        }
    }

    // A container wider than the arrangement of its controls needs (its title or caption
    // asks for more, or the user widened it) hands every pixel beyond that arrangement to the
    // controls that take a share of the spare width: each such control stands as far from the
    // container's right edge as it does when the container is just as wide as its
    // arrangement needs, and no band is left empty at its right. (A width that a rule fixes
    // is left out.)
    void confereLargura(CONTINENTE* k) {
        if (!k->lTemSeqCalc() || k->nLarg <= 0) return;
        std::vector<CONTROLE*> stretch;
        for (CONTROLE* c : k->aoFilho) {
            if (!c || c->lFinalizado || !c->lVisivel(true) || c->nLarg <= 0 || c->nAlt <= 0)
                continue;
            if (dynamic_cast<JANELA*>(c) || (c->oC3 && c->oC3->isWindow())) continue;
            if (auto* inner = dynamic_cast<CONTINENTE*>(c)) confereLargura(inner);
            if (c->nFracDx > 0) stretch.push_back(c);
        }
        if (stretch.empty()) return;
        if (k->nRegraLargMin != TAM_MINIMIZA && k->nRegraLargMin != TAM_AUTO) return;
        const auto gaps = [k, &stretch](int width) {
            std::vector<int> out;
            const int edge = width - k->nLargInutil - k->nDxBorda;
            for (const CONTROLE* c : stretch)
                out.push_back(edge - (c->nX + c->nLarg));
            return out;
        };
        const std::vector<int> shown = gaps(k->nLarg);
        // The least width of the arrangement at the container's height.
        const int least = k->nLargMin, h = k->nAlt;
        int low = 10, high = k->nLarg;
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            k->nLargMin = mid;
            if (k->lCalcPosFilhos(mid, h, true) && !k->lEncavala())
                high = mid;
            else
                low = mid;
        }
        k->nLargMin = high;
        k->lCalcPosFilhos(high, h, false);
        const std::vector<int> tight = gaps(high);
        k->nLargMin = least;
        k->lCalcPosFilhos(k->nLarg, k->nAlt, false);
        for (std::size_t i = 0; i < stretch.size(); ++i)
            if (shown[i] - tight[i] > k->nDxGrupo) {
                const CONTROLE* c = stretch[i];
                achou("faixa vazia", "JANELA",
                      "à direita de "_w + classe(c) + nomeDe(k) + " (" + std::to_string(tight[i]) +
                          " pixels na largura de " + std::to_string(high) + " que o arranjo pede)",
                      caixa(c, top_).adjusted(c->nLarg, 0, shown[i], 0), QSize(tight[i], 0));
                return;
            }
    }

    std::string nomeDe(CONTINENTE* k) const {
        if (k == janela_) return {};
        return " em " + classe(k) + (textoDe(k).empty() ? "" : " \"" + textoDe(k) + "\"");
    }

    // The window's least size fits the screen; when it does not, the child that keeps it
    // from fitting is named as the layout engine names it. (Where the window stands is the
    // user's: a saved place, a size given by the program.)
    void confereTela() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QSize tela = screen->geometry().size();
        if (janela_->nLargMin <= tela.width() && janela_->nAltMin <= tela.height()) return;
        std::string quem = janela_->cSemArranjoEm(std::min(janela_->nLarg, tela.width()),
                                                  std::min(janela_->nAlt, tela.height()));
        // The children fit: the title bar asks for the width.
        if (quem.empty() && nLargTitulo(titulo_) > tela.width())
            quem = "o título pede " + std::to_string(nLargTitulo(titulo_)) + " pixels"_w;
        achou("tela", "JANELA", quem,
              QRect(top_->pos(), QSize(janela_->nLargMin, janela_->nAltMin)), tela);
    }

    void percorre(CONTINENTE* k, const QRect& clip) {
        std::vector<CONTROLE*> shown;
        for (CONTROLE* c : k->aoFilho) {
            if (!c || c->lFinalizado || !c->lVisivel(true)) continue;
            if (c->oC3 && (c->oC3->isWindow() || !c->oC3->isVisibleTo(top_))) continue;
            if (c->nLarg <= 0 || c->nAlt <= 0) continue;
            shown.push_back(c);
            folha(c, clip);
            if (auto* inner = dynamic_cast<CONTINENTE*>(c)) {
                if (dynamic_cast<JANELA*>(c)) continue;
                QRect box = caixa(c, top_);
                if (inner->oC3) box &= visivel(inner->oC3, top_);
                percorre(inner, clip & box);
            }
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const QRect a(shown[i]->nX, shown[i]->nY, shown[i]->nLarg, shown[i]->nAlt);
                const QRect b(shown[j]->nX, shown[j]->nY, shown[j]->nLarg, shown[j]->nAlt);
                if (a.intersects(b))
                    achou("sobreposição"_w, classe(shown[i]) + " x " + classe(shown[j]),
                          textoDe(shown[i]) + " x " + textoDe(shown[j]), caixa(shown[i], top_),
                          caixa(shown[j], top_).size());
            }
    }

    static std::string textoDe(CONTROLE* c) {
        if (auto* l = qobject_cast<QLabel*>(c->oC3.data())) return fromQString(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(c->oC3.data())) return fromQString(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(c->oC3.data())) return fromQString(g->title());
        return {};
    }

    void folha(CONTROLE* c, const QRect& clip) {
        QWidget* w = c->oC3.data();
        if (!w) return;
        const QRect shown = visivel(w, top_) & clip;
        const Metrica fm(w->font());
        const std::string name = classe(c);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return;
            const QStringList ls = linhas(l->text());
            const int frame =
                2 * l->frameWidth() + (l->frameWidth() > 0 ? fm.horizontalAdvance('x') : 0);
            mede(name, fromQString(l->text()), shown,
                 QSize(larguraMaior(ls, fm) + frame,
                       static_cast<int>(ls.size()) * fm.linha() + 2 * l->frameWidth()));
            margemNaMoldura(c, l, larguraMaior(ls, fm));
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            if (b->text().isEmpty()) return;
            mede(name, fromQString(b->text()), shown, b->sizeHint());
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            if (r->text().isEmpty()) return;
            mede(name, fromQString(r->text()), shown, r->sizeHint());
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            if (p->text().isEmpty()) return;
            QString t = p->text();
            t.remove(QChar('&'));
            mede(name, fromQString(t), shown, QSize(fm.horizontalAdvance(t) + 6, fm.linha() + 4));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            linhaEdicao(static_cast<CAIXAEDICAO*>(c), e, shown, fm);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            const int margins =
                2 * m->frameWidth() + 2 * static_cast<int>(m->document()->documentMargin());
            mede(name, "(memo)", shown, QSize(0, fm.linha() + margins), false);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(cb);
            const QSize around = cb->style()->sizeFromContents(
                QStyle::CT_ComboBox, &opt,
                QSize(fm.horizontalAdvance(cb->currentText()), fm.linha()), cb);
            mede(name, fromQString(cb->currentText()), shown, around);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) return;
            mede(name, fromQString(g->title()), shown,
                 QSize(fm.horizontalAdvance(g->title()) + 18, fm.linha()));
        }
        if (auto* arrow = dynamic_cast<COLEGACOMBO*>(c)) listaDaSeta(arrow);
        if (auto* bc = dynamic_cast<BOTAOCOMBO*>(c)) {
            const std::string t = bc->cTextoSel();
            mede(name, t, shown,
                 QSize(fm.horizontalAdvance(toQString(t)) + 2 * bc->nDxy,
                       fm.linha() + 2 * bc->nDxy));
        } else if (auto* grid = dynamic_cast<TABELA*>(c)) {
            grade(grid, shown, fm);
        } else if (auto* page = dynamic_cast<TABFORM*>(c)) {
            pagina(page, shown);
        }
    }

    // A message's text, in the framed box that holds it and the buttons that answer it,
    // keeps clear of the frame: its ink stands a few pixels in from the frame's inner edge at
    // both sides.
    void margemNaMoldura(CONTROLE* c, const QLabel* l, int textWidth) {
        const auto* frame = dynamic_cast<const MOLDURA*>(c->oContinente());
        if (!frame || frame->nEspessura <= 0 || !frame->oC3 || !temBotao(frame)) return;
        const int margin = 4;
        const Qt::Alignment a = l->alignment();
        int from = 0;
        if (a & Qt::AlignRight)
            from = l->width() - textWidth;
        else if (a & Qt::AlignHCenter)
            from = (l->width() - textWidth) / 2;
        const int x = l->mapTo(frame->oC3.data(), QPoint(from, 0)).x();
        const int inner = frame->oC3->width() - frame->nEspessura;
        const int left = x - frame->nEspessura, right = inner - (x + textWidth);
        if (left < margin || right < margin)
            achou("margem", classe(c), fromQString(l->text()),
                  QRect(l->mapTo(top_, QPoint(from, 0)), QSize(textWidth, l->height())),
                  QSize(textWidth + 2 * margin, 0));
    }

    // Whether a push button stands in the container or in a frame of it.
    static bool temBotao(const CONTINENTE* k) {
        for (const CONTROLE* c : k->aoFilho) {
            if (qobject_cast<const QPushButton*>(c->oC3.data())) return true;
            if (const auto* inner = dynamic_cast<const MOLDURA*>(c); inner && temBotao(inner))
                return true;
        }
        return false;
    }

    // The list of an arrow that sits beside an edit box opens under the box, at least as wide
    // as the box and the arrow together: its left edge at the box's.
    void listaDaSeta(COLEGACOMBO* arrow) {
        const CONTROLE* box = arrow->nRegraX == POS_DEPOIS ? arrow->oRefX : nullptr;
        if (!box || !box->oC3 || !arrow->oC3 || !arrow->lHabilitado() || arrow->oLista) return;
        arrow->AtivaLista();
        QPointer<LISTAPOPUP> list = arrow->oLista;
        if (!list || !list->oC3form) return;
        const QRect shown = list->oC3form->geometry();
        list->DisparaFim();
        const QPoint at = box->oC3->mapToGlobal(QPoint(0, 0));
        const int width = arrow->oC3->mapToGlobal(QPoint(arrow->oC3->width(), 0)).x() - at.x();
        if (shown.x() != at.x() || shown.width() < width)
            achou("lista", classe(arrow), arrow->cToolTip(),
                  QRect(shown.topLeft() - top_->mapToGlobal(QPoint(0, 0)), shown.size()),
                  QSize(width, shown.height()));
    }

    void linhaEdicao(CAIXAEDICAO* c, QLineEdit* e, const QRect& shown, const Metrica& fm) {
        const std::string name = classe(c);
        // The text area of a line edit: inside its frame and its margins.
        const int frame = 8;
        const QString value = e->text();
        QString trimmed = value;
        while (trimmed.endsWith(QChar(' ')))
            trimmed.chop(1);
        int need = fm.horizontalAdvance(trimmed);
        // A value of known length in the characters it accepts: as many of the widest digit,
        // or a run of typical capitals (the alphabet's from its start, at least its average
        // capital as many times).
        const int f = c->nFormato;
        const int n = c->nTamTexto;
        const bool digits = (f & (2 | 128 | 256 | 512)) != 0;
        const bool capitals = !digits && (f & 8) != 0;
        if ((digits || capitals) && n > 0 && e->echoMode() == QLineEdit::Normal) {
            if (digits) {
                int widest = 0;
                for (QChar ch : QStringLiteral("0123456789"))
                    widest = std::max(widest, fm.horizontalAdvance(ch));
                need = std::max(need, n * widest);
            } else {
                const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                QString run;
                for (int i = 0; i < n; ++i)
                    run += alphabet[i % alphabet.size()];
                const int average = (n * fm.horizontalAdvance(alphabet) + 25) / 26;
                need = std::max({need, average, fm.horizontalAdvance(run)});
            }
        } else if (!digits && !capitals) {
            need = 0; // free text scrolls in its box
        }
        const QSize precisa(need + frame + 1, fm.linha() + 4);
        if (shown.height() < precisa.height())
            achou("altura", name, fromQString(value), shown, precisa);
        else if (need > 0 && shown.width() < precisa.width())
            achou("comprimento", name, fromQString(value), shown, precisa);
    }

    void grade(TABELA* g, const QRect& shown, const Metrica& fm) {
        const std::string name = classe(g);
        // A row: its text lines, each as high as a line of the font, above the grid line.
        const int hx = g->nAltX();
        const int lines = hx > 0 ? std::max(1, (g->nAltLinha - 1) / hx) : 1;
        if (g->nAltLinha - 1 < lines * fm.linha())
            achou("altura", name, "(linha)", shown, QSize(0, lines * fm.linha() + 1));
        // The heading buttons: the text between 3 and nAltBotao - 1.
        if (g->nAltBotao - 4 < fm.linha())
            achou("altura", name, "(cabeçalho)"_w, shown, QSize(0, fm.linha() + 4));
        // The heading's text between 2 pixels of each border of its button.
        for (std::size_t k = 0; k < g->acColTit.size() && k < g->anColLarg.size(); ++k) {
            const int w = fm.horizontalAdvance(toQString(g->acColTit[k]));
            if (g->anColLarg[k] - 4 < w && !g->acColTit[k].empty())
                achou("cabeçalho"_w, name, g->acColTit[k],
                      QRect(0, 0, g->anColLarg[k], g->nAltBotao), QSize(w + 4, fm.linha()));
        }
        // A cell's text inside the cell's blank at each border: a number field shows whole the
        // widest value of its length (its digits the font's widest, its decimal point).
        const SWBROWSER* b = navegadorDe(g, janela_);
        if (!b || !b->oDbf) return;
        const SHAREDDBF& t = *b->oDbf;
        int digit = 0;
        QChar widest('0');
        for (QChar ch : QStringLiteral("0123456789"))
            if (fm.horizontalAdvance(ch) > digit) {
                digit = fm.horizontalAdvance(ch);
                widest = ch;
            }
        for (std::size_t k = 0; k < b->anIndCampo.size() && k < g->anColLarg.size(); ++k) {
            const std::size_t f = static_cast<std::size_t>(b->anIndCampo[k]) - 1;
            if (f >= t.acTipoCampo.size() || t.acTipoCampo[f] != "N") continue;
            const int len = t.anTamCampo[f], dec = t.anDecCampo[f];
            if (len <= 0) continue;
            QString value(dec > 0 ? len - 1 : len, widest);
            if (dec > 0) value.insert(len - 1 - dec, QChar('.'));
            const int w = std::max(fm.horizontalAdvance(value),
                                   (dec > 0 ? len - 1 : len) * digit +
                                       (dec > 0 ? fm.horizontalAdvance(QChar('.')) : 0));
            const int recuos = 2 * TABELA::kRecuoCelula;
            if (g->anColLarg[k] - recuos < w)
                achou("largura", name, g->acColTit[k] + " (valor " + fromQString(value) + ")",
                      QRect(0, 0, g->anColLarg[k], g->nAltLinha), QSize(w + recuos, fm.linha()));
        }
    }

    // The table browser that shows the grid, among the objects of the window.
    static const SWBROWSER* navegadorDe(const TABELA* g, const QObject* o) {
        for (const QObject* child : o->children()) {
            if (const auto* b = dynamic_cast<const SWBROWSER*>(child); b && b->oDlb == g) return b;
            if (const SWBROWSER* b = navegadorDe(g, child)) return b;
        }
        return nullptr;
    }

    void pagina(TABFORM* page, const QRect& shown) {
        page->completaLayout();
        const Metrica fmPage(page->fontePagina());
        const Metrica fmUser(page->fonteUsuario());
        (void)shown;
        for (TABFORMREGISTRO* row : page->aoReg) {
            if (!row || row->lFinalizado() || !row->lVisivel()) continue;
            const QRect box(row->nX, row->nY, row->nLarg, row->nAlt);
            campos(row, box, fmPage, fmUser);
        }
    }

    void campos(TABFORMPORTACAMPOS* k, const QRect& clip, const Metrica& fmPage,
                const Metrica& fmUser) {
        std::vector<TABFORMCAMPO*> shown;
        for (TABFORMCAMPO* f : k->aoFilho) {
            if (!f || f->lFinalizado() || !f->lVisivel(true) || f->nLarg <= 0 || f->nAlt <= 0)
                continue;
            shown.push_back(f);
            const QRect r = QRect(f->nX, f->nY, f->nLarg, f->nAlt) & clip;
            const std::string name = classe(f);
            if (auto* inner = dynamic_cast<TABFORMPORTACAMPOS*>(f)) {
                campos(inner, r, fmPage, fmUser);
            } else if (auto* l = dynamic_cast<TABFORMROTULO*>(f)) {
                if (l->cTxt.empty()) continue;
                int width = f->nLarg;
                std::vector<std::string> ls;
                if (ROTULO::quebraLinhas())
                    ls = ROTULO::quebraLinhas()(l->cTxt, width, f->oTabForm());
                else
                    ls = {l->cTxt};
                int widest = 0;
                for (const std::string& s : ls)
                    widest = std::max(widest, fmPage.horizontalAdvance(toQString(s)));
                mede(name, l->cTxt, r, QSize(widest, static_cast<int>(ls.size()) * fmPage.linha()));
            } else if (auto* m = dynamic_cast<TABFORMCAIXAEDICAOMEMO*>(f)) {
                int widest = 0;
                for (int i = 1; i <= m->nLinhas(); ++i)
                    widest =
                        std::max(widest, fmUser.horizontalAdvance(toQString(m->cLinhaTexto(i))));
                mede(name, m->cTxt, r,
                     QSize(widest + 4, std::max(1, m->nLinhas()) * fmUser.linha() + 4));
            } else if (auto* ch = dynamic_cast<TABFORMBOTAOCHECK*>(f)) {
                const int h = fmPage.linha();
                mede(name, ch->cTxt, r,
                     QSize(fmPage.horizontalAdvance(toQString(ch->cTxt)) + 2 * ch->nDxy + h + 1,
                           h + 2 * ch->nDxy));
            } else if (auto* co = dynamic_cast<TABFORMBOTAOCOMBO*>(f)) {
                const int i = co->nOpcaoSel;
                const std::string t = i >= 1 && static_cast<std::size_t>(i) <= co->acOpcoes.size()
                                          ? co->acOpcoes[static_cast<std::size_t>(i - 1)]
                                          : std::string();
                mede(name, t, r,
                     QSize(fmPage.horizontalAdvance(toQString(t.empty() ? "..." : t)) +
                               2 * co->nDxy + 8,
                           fmPage.linha() + 2 * co->nDxy));
            }
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const QRect a(shown[i]->nX, shown[i]->nY, shown[i]->nLarg, shown[i]->nAlt);
                const QRect b(shown[j]->nX, shown[j]->nY, shown[j]->nLarg, shown[j]->nAlt);
                if (a.intersects(b))
                    achou("sobreposição"_w, classe(shown[i]) + " x " + classe(shown[j]), {}, a,
                          b.size());
            }
    }

    QWidget* top_;
    JANELA* janela_;
    std::string titulo_;
};

} // namespace

std::string Achado::resumo() const {
    return toUtf8("[" + janela + "] " + tipo + " " + controle + " \"" + texto + "\" em " +
                  std::to_string(ret.width()) + "x" + std::to_string(ret.height()) +
                  ", precisa de " + std::to_string(precisa.width()) + "x" +
                  std::to_string(precisa.height()));
}

std::vector<Achado> confereMenu(QMenu* menu) {
    std::vector<Achado> out;
    if (!menu) return out;
    const QFontMetrics fm(menu->font());
    int captions = 0, descriptions = 0;
    for (const QAction* a : menu->actions()) {
        const QString t = a->text();
        const qsizetype tab = t.indexOf(QChar('\t'));
        if (a->isSeparator() || tab < 0) continue;
        captions = std::max(captions, fm.horizontalAdvance(t.left(tab)));
        descriptions = std::max(descriptions, fm.horizontalAdvance(t.mid(tab + 1)));
    }
    if (descriptions == 0) return out;
    // The frame and margins of an entry, and a gap of a few letters between the columns.
    const int room = 6 * fm.height() + 8 * fm.averageCharWidth();
    const int need = captions + descriptions + room;
    const int width = menu->isVisible() ? menu->width() : menu->sizeHint().width();
    if (width > need)
        out.push_back({fromQString(menu->title()), "faixa vazia", "MENU", "entre as colunas",
                       QRect(0, 0, width, menu->sizeHint().height()),
                       QSize(need, menu->sizeHint().height())});
    return out;
}

// The record-form page of a window, found in its control tree.
TABFORM* paginaDe(CONTINENTE* k) {
    for (CONTROLE* c : k->aoFilho) {
        if (auto* page = dynamic_cast<TABFORM*>(c)) return page;
        if (auto* inner = dynamic_cast<CONTINENTE*>(c))
            if (TABFORM* page = paginaDe(inner)) return page;
    }
    return nullptr;
}

bool ehJanelaDoPrograma(QWidget* janela) {
    return dynamic_cast<FormaC3*>(janela) != nullptr;
}

std::vector<Achado> confereTextos(QWidget* janela) {
    auto* form = dynamic_cast<FormaC3*>(janela);
    if (!form || !form->janela()) return {};
    Verificador v(janela, form->janela());
    v.confere();
    return std::move(v.achados);
}

std::string pastaComConteudo(const std::string& base) {
    const std::filesystem::path pasta = std::filesystem::path(base) / "Escolhas";
    std::filesystem::create_directories(pasta / "Relatorios");
    std::filesystem::create_directories(pasta / "Copias antigas");
    for (const char* nome : {"notas.txt", "formulario.pdf", "leiame"})
        std::ofstream(pasta / nome) << "texto";
    return pasta.string();
}

bool cabecalhoCortado(const QTreeView* view, int coluna) {
    const QHeaderView* header = view->header();
    return !header->isSectionHidden(coluna) &&
           (header->sectionSize(coluna) < header->sectionSizeHint(coluna) ||
            header->sectionPosition(coluna) + header->sectionSizeHint(coluna) >
                view->viewport()->width());
}

std::vector<std::string> cabecalhosCortados(QFileDialog* chooser, const std::string& pasta,
                                            int linhas) {
    auto* view = chooser ? chooser->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (!view || !view->model()) return {"sem vista detalhada"};
    chooser->setDirectory(QString::fromStdString(pasta));
    QAbstractItemModel* m = view->model();
    auto cortados = [m, view] {
        std::vector<std::string> out;
        for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
            if (cabecalhoCortado(view, c))
                out.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    };
    // The folder read (each row with its type and date), and the columns widened to what was
    // read, which the dialog does once the file system's thread says the folder is loaded: the
    // headings as the user finds them once the dialog settles. A heading still cut at the
    // deadline is a finding.
    espera([&] {
        if (m->rowCount(view->rootIndex()) < linhas) return false;
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
            for (int c : {2, 3})
                if (m->index(r, c, view->rootIndex()).data().toString().isEmpty()) return false;
        return cortados().empty();
    });
    assenta();
    return cortados();
}

} // namespace vorlap::percurso
