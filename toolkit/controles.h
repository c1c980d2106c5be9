#pragma once
// The standard controls over Qt's: push button, label, one-line and multi-line edit boxes,
// check box, drop-down list, progress bar, scroll bar and status bar. Each computes its
// minimum size from its rules (a rule of 0 or more is pixels, TAM_AUTO the natural size,
// another negative -k is k heights of "X"), plus its own padding.
//
// Value-holding controls are bound to a variable through a bound-variable block (see
// vinculo()); change blocks receive the new value as their one argument.

#include "toolkit/controle.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class JANELA;

// The minimum of one dimension: a rule of 0 or more as it is, TAM_AUTO the natural size
// plus the padding, another negative rule -k k units plus the padding.
int tamMinRegra(double rule, int natural, int unit, int padding);

class BOTAO : public CONTROLE {
public:
    BOTAO* Cria(const std::string& caption, Acao action, double minWidthRule, double minHeightRule,
                CONTINENTE* container, const std::string& statusMessage = {},
                const std::string& tooltip = {});
    void CalcTamMin() override;
    Acao bAcao(std::optional<Acao> action = std::nullopt);

private:
    Acao acao_;
};

class ROTULO : public CONTROLE {
public:
    int nLargNec = 0;
    bool lQuebraLinhas = false;

    ROTULO* Cria(const std::string& text, int alignment, double minWidthRule, double minHeightRule,
                 CONTINENTE* container, bool border = false);
    void Habilita(bool on = true) override;
    void AtzHabil(bool on) override;
    std::string cTexto(const std::optional<std::string>& text = std::nullopt) override;
    void PosTam(int x, int y, int width, int height) override;
    void CalcTamMin() override;

    // Wraps a text to a width, answering its lines and the widest line's width; installed
    // by the dialog functions. Without it a wrapping label keeps its text's own lines.
    using Quebra = std::function<std::vector<std::string>(const std::string& text, int& width,
                                                          CONTROLE* measurer)>;
    static Quebra& quebraLinhas();

private:
    int nAlinhamento_ = POS_ESQUERDA;
    bool lBorda_ = false;
    std::string texto_; // the text as given (the label may show it wrapped)
};

class CAIXAEDICAO : public CONTROLE {
public:
    Block bSetGetVar;
    int nFormato = 0;
    int nTamTexto = 0;
    int nDecimais = 0;

    CAIXAEDICAO* Cria(Block variable, int alignment, int format, double minWidthRule,
                      double minHeightRule, bool readOnly, bool password, CONTINENTE* container,
                      const std::string& statusMessage = {}, const std::string& tooltip = {});
    std::string cTexto(const std::optional<std::string>& text = std::nullopt) override;
    // The length of text the box takes, given after Cria (which takes the bound value's):
    // the box accepts that many characters from now on.
    void TamTexto(int length);
    void CalcTamMin() override;
    void FormataTexto(const std::optional<std::string>& text = std::nullopt);
    Acao bAcao(std::optional<Acao> action = std::nullopt);
    void AtzVariavel() override;
    static std::string cSoDigitos(const std::string& text);
    static std::string cSoAlfaNumericos(const std::string& text);
    static std::string cZerosEsq(const std::string& text, int length);
    // How the hours-and-minutes format reads an entry: the hours are its leading digits, the
    // minutes every digit after the character that follows them. False for an empty entry.
    static bool partesHoras(const std::string& entry, std::string& hours, std::string& minutes);

    // The formatted text of an entry for a format, length and decimals, padded or cut to the
    // length.
    static std::string formata(const std::string& text, int format, int length, int decimals);

private:
    Acao acao_;
};

class CAIXAEDICAOMEMO : public CONTROLE {
public:
    Block bSetGetVar;

    CAIXAEDICAOMEMO* Cria(Block variable, int alignment, double minWidthRule, double minHeightRule,
                          bool verticalBar, bool horizontalBar, bool readOnly,
                          CONTINENTE* container, const std::string& statusMessage = {},
                          const std::string& tooltip = {});
    bool lPermiteAlterar(std::optional<bool> on = std::nullopt);
    void CalcTamMin() override;
    Acao bAcao(std::optional<Acao> action = std::nullopt);
    void AtzVariavel() override;
    std::string cTexto(const std::optional<std::string>& text = std::nullopt) override;
    // Replaces the whole text as typing would: one step that the user can undo, which the
    // memo's action sees as a change (cTexto puts a text in unchanged).
    void SubstituiTexto(const std::string& text);

private:
    bool lBarraV_ = false, lBarraH_ = false;
    Acao acao_;
};

class CHECKBOX : public CONTROLE {
public:
    Block bSetGetVar;
    Block bFuncao;

    CHECKBOX* Cria(const std::string& caption, Block variable, Block change, double minWidthRule,
                   double minHeightRule, CONTINENTE* container,
                   const std::string& statusMessage = {}, const std::string& tooltip = {});
    void Mudou();
    bool lValor(std::optional<bool> on = std::nullopt);
    void CalcTamMin() override;
};

class COMBOBOX : public CONTROLE {
public:
    Array auValOpcoes;
    Block bSetGetVar;
    Block bFuncao;

    COMBOBOX* Cria(const std::vector<std::string>& texts, const Array& values, Block variable,
                   double minWidthRule, int listLines, Block change, CONTINENTE* container,
                   const std::string& statusMessage = {}, const std::string& tooltip = {});
    void NovasOpcoes(const std::vector<std::string>& texts, const Array& values,
                     std::optional<Value> select = std::nullopt, bool noNotice = false);
    void Mudou(bool noNotice = false);
    Value uValor(std::optional<Value> value = std::nullopt, bool noNotice = false);
    Block bAcao(std::optional<Block> change = std::nullopt);
    // The list drops in a pop-up of its own that shows the asked number of lines; the box
    // itself keeps the layout height.
    void CalcTamMin() override;

private:
    std::vector<std::string> textos_;
    bool carregado_ = false;
    int carregando_ = 0; // options being loaded or selected by the program
};

class MEDIDOR : public CONTROLE {
public:
    MEDIDOR* Cria(int minimum, int maximum, double minWidthRule, double minHeightRule,
                  CONTINENTE* container, const std::string& statusMessage = {},
                  const std::string& tooltip = {});
    void CalcTamMin() override;
    int nValor(std::optional<int> value = std::nullopt);
    int nTotal(std::optional<int> total = std::nullopt);
    int nSomaValor(int n);
};

class BARRAROLAGEM : public CONTROLE {
public:
    int nPos = 0, nMin = 0, nMax = 0;
    bool lVertical = true;
    std::function<int()> bPassoPag;
    Block bAcao;
    bool lDisponivel = true;

    BARRAROLAGEM* Cria(int minimum, int maximum, int position, double minWidthRule,
                       double minHeightRule, CONTINENTE* container, bool vertical,
                       std::function<int()> pageStep, Block action,
                       const std::string& statusMessage = {}, const std::string& tooltip = {});
    void CalcTamMin() override;
    int nPosicao(std::optional<int> position = std::nullopt, bool noAction = false);
    // With `set`, the two become the range; in every case they receive the current range.
    void MinMax(int& minimum, int& maximum, bool set = false);
    void Scroll(int code);
};

class BARRASTATUS : public CONTROLE {
public:
    QPointer<QWidget> oPainel;

    BARRASTATUS* Cria(JANELA* window);
    void Fim() override;
    void CalcTamMin() override;
    // The bar lies along the bottom edge of its window, whatever its rules.
    void PosTam(int x, int y, int width, int height) override;
    // The text its panel shows.
    std::string cPainel() const;

    static constexpr int kAltura = 20;
};

// The newest status bar's panel shows the message (empty clears it).
void EXIBEMSGSTATUS(const std::string& message);

} // namespace vorlap
