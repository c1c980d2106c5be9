// The orthography review: the document's layout read back as the desktop's editors save it,
// and whole reviews of a real evaluation in which the review program is a small script.
#include "platform/table/durable.h"
#include "shell/ortografia.h"
#include "shell/servicos.h"
#include "support/files.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "testsupport/data/comentarios_fixture.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

const std::string kMarcador = "[Rev_2026121301:02:03]";

TEST(Ortografia, IdentifierLines) {
    struct C {
        const char* line;
        bool id;
    };
    const C cases[] = {{"[ComREX_00123007]", true},
                       {"[]", true},
                       {"[x", false},
                       {" [x]", false},
                       {"[x] ", false},
                       {"", false},
                       {"]", false},
                       {"[", false}};
    for (const C& c : cases)
        EXPECT_EQ(LEHLINID(c.line), c.id) << c.line;
    EXPECT_EQ(cMarcadorRevisao(2026, 12, 13, 1, 2, 3), kMarcador);
}

TEST(Ortografia, TheDocumentIsUtf8WithCrLfAndReadsBackWhateverTheLineEnds) {
    const std::vector<PorcaoRevisao> portions = {
        {"ComREX_00123007", "A organizaçao tem €.\r\nSegunda linha."_w},
        {"ConGer_1", ""},
    };
    const std::string doc = cDocumentoRevisao(kMarcador, portions);
    EXPECT_EQ(doc, kMarcador +
                       "\r\n\r\n[ComREX_00123007]\r\n\r\nA organizaçao tem €.\r\nSegunda "
                       "linha.\r\n\r\n[ConGer_1]\r\n\r\n\r\n\r\n" +
                       kMarcador + "\r\n");
    for (const char* end : {"\r\n", "\n", "\r"}) {
        std::string other;
        for (char c : doc) {
            if (c == '\r') continue;
            if (c == '\n')
                other += end;
            else
                other += c;
        }
        DocumentoRevisado back;
        ASSERT_TRUE(lLeDocumentoRevisao(other, kMarcador, {"ComREX_00123007", "ConGer_1"}, back));
        ASSERT_EQ(back.aPorcoes.size(), 2u);
        for (const PorcaoLida& p : back.aPorcoes)
            EXPECT_TRUE(p.lGravavel()) << p.cTag;
        ASSERT_EQ(back.aTrechos.size(), 2u);
        EXPECT_EQ(back.aTrechos[0].cTag, "ComREX_00123007");
        EXPECT_EQ(back.aTrechos[0].cTexto, "A organizaçao tem €.\r\nSegunda linha."_w);
        EXPECT_TRUE(back.aTrechos[0].lRepresentavel);
        EXPECT_EQ(back.aTrechos[1].cTag, "ConGer_1");
        EXPECT_EQ(back.aTrechos[1].cTexto, "");
    }
}

TEST(Ortografia, DocumentsThatCannotBeReadBack) {
    DocumentoRevisado back;
    const std::string body = "\r\n[ConGer_1]\r\n\r\nTexto\r\n";
    // Another first line; Latin-1 bytes, which are not UTF-8.
    EXPECT_FALSE(lLeDocumentoRevisao("[Rev_x]" + body + kMarcador, kMarcador, {"ConGer_1"}, back));
    EXPECT_FALSE(lLeDocumentoRevisao(kMarcador + "\r\n[ConGer_1]\r\n\xe7\xe3o\r\n", kMarcador,
                                     {"ConGer_1"}, back));
    EXPECT_FALSE(lLeDocumentoRevisao("", kMarcador, {}, back));
    // A byte-order mark is taken; a document without its closing marker reads to its end.
    ASSERT_TRUE(
        lLeDocumentoRevisao("\xEF\xBB\xBF" + kMarcador + body, kMarcador, {"ConGer_1"}, back));
    ASSERT_EQ(back.aTrechos.size(), 1u);
    EXPECT_EQ(back.aTrechos[0].cTexto, "Texto");
    // A character outside the code page marks its portion only.
    ASSERT_TRUE(lLeDocumentoRevisao(kMarcador +
                                        "\r\n[ComRA_00001001]\r\nseta \xE2\x86\x92\r\n"
                                        "[ComRA_00001002]\r\nbom\r\n" +
                                        kMarcador,
                                    kMarcador, {"ComRA_00001001", "ComRA_00001002"}, back));
    ASSERT_EQ(back.aTrechos.size(), 2u);
    EXPECT_FALSE(back.aTrechos[0].lRepresentavel);
    EXPECT_TRUE(back.aTrechos[1].lRepresentavel);
    // Leading blanks and line breaks go, trailing blanks, line breaks and NULs too.
    ASSERT_TRUE(lLeDocumentoRevisao(kMarcador + "\r\n[X_1]\r\n\r\n   a  b \r\n\r\n" +
                                        std::string(1, '\0') + "\r\n" + kMarcador,
                                    kMarcador, {"X_1"}, back));
    ASSERT_EQ(back.aTrechos.size(), 1u);
    EXPECT_EQ(back.aTrechos[0].cTexto, "a  b");
}

TEST(Ortografia, OnlyTheWrittenTagsInTheirOrderOpenAPortion) {
    // A note of the reviewer and a tag never written: text where they stand. A written tag
    // that stands twice is ambiguous: it opens nothing, and the text after each of its copies
    // is kept with it, copy by copy.
    const std::string doc = kMarcador +
                            "\r\n\r\n[A_1]\r\nx\r\n[nota]\r\ny\r\n[A_1]\r\nz\r\n"
                            "[B_2]\r\nw\r\n[C_3]\r\nv\r\n" +
                            kMarcador + "\r\n";
    DocumentoRevisado back;
    ASSERT_TRUE(lLeDocumentoRevisao(doc, kMarcador, {"A_1", "B_2"}, back));
    ASSERT_EQ(back.aPorcoes.size(), 2u);
    EXPECT_EQ(back.aPorcoes[0].cTag, "A_1");
    EXPECT_EQ(back.aPorcoes[0].eLinha, LinhaDaTag::Repetida);
    EXPECT_EQ(back.aPorcoes[0].nVezes, 2);
    EXPECT_FALSE(back.aPorcoes[0].lGravavel());
    EXPECT_EQ(back.aPorcoes[1].cTag, "B_2");
    EXPECT_TRUE(back.aPorcoes[1].lGravavel());
    ASSERT_EQ(back.aTrechos.size(), 3u);
    EXPECT_EQ(back.aTrechos[0].cTag, "A_1");
    EXPECT_EQ(back.aTrechos[0].nCopia, 1);
    EXPECT_EQ(back.aTrechos[0].cTexto, "x\r\n[nota]\r\ny");
    EXPECT_EQ(back.aTrechos[1].nCopia, 2);
    EXPECT_EQ(back.aTrechos[1].cTexto, "z");
    EXPECT_EQ(back.aPorcoes[1].nTrecho, 2);
    EXPECT_EQ(back.aTrechos[2].cTexto, "w\r\n[C_3]\r\nv");
    for (const TrechoRevisado& t : back.aTrechos)
        EXPECT_TRUE(t.acTextoDe.empty()) << t.cTexto;
    // A portion the reviewer removed whole: the next written tag still opens its own, and no
    // text stands where the removed one stood.
    ASSERT_TRUE(lLeDocumentoRevisao(kMarcador + "\r\n[B_2]\r\nw\r\n" + kMarcador, kMarcador,
                                    {"A_1", "B_2"}, back));
    EXPECT_EQ(back.aPorcoes[0].eLinha, LinhaDaTag::Ausente);
    EXPECT_TRUE(back.aPorcoes[1].lGravavel());
    ASSERT_EQ(back.aTrechos.size(), 1u);
    EXPECT_EQ(back.aTrechos[0].cTag, "B_2");
    EXPECT_EQ(back.aTrechos[0].cTexto, "w");
    // A written tag on the wrong side of another (the reviewer moved a portion up): neither
    // opens, and the text after each line may hold the other's.
    ASSERT_TRUE(lLeDocumentoRevisao(kMarcador + "\r\n[B_2]\r\nw\r\n[A_1]\r\nx\r\n" + kMarcador,
                                    kMarcador, {"A_1", "B_2"}, back));
    EXPECT_EQ(back.aPorcoes[0].eLinha, LinhaDaTag::ForaDeOrdem);
    EXPECT_EQ(back.aPorcoes[1].eLinha, LinhaDaTag::ForaDeOrdem);
    ASSERT_EQ(back.aTrechos.size(), 2u);
    EXPECT_EQ(back.aTrechos[0].cTexto, "w");
    EXPECT_EQ(back.aTrechos[0].acTextoDe, std::vector<std::string>{"A_1"});
    EXPECT_EQ(back.aTrechos[1].cTexto, "x");
    EXPECT_EQ(back.aTrechos[1].acTextoDe, std::vector<std::string>{"B_2"});
}

TEST(Ortografia, APortionThatMayHoldTheTextOfATagLineThatWentIsNotWritten) {
    const std::vector<std::string> tags = {"A_1", "B_2", "C_3", "D_4", "E_5"};
    std::vector<PorcaoRevisao> original;
    for (const std::string& tag : tags)
        original.push_back({tag, "texto de " + tag});
    // Two tag lines after A_1 gone (one removed, one without its bracket), E_5 cut off with the
    // end of the document: the texts of B_2 and C_3 stand in A_1's portion, E_5's in D_4's.
    const std::string doc = kMarcador +
                            "\r\n\r\n[A_1]\r\ntexto de A_1\r\ntexto de B_2\r\n[C_3\r\ntexto de "
                            "C_3\r\n[D_4]\r\ntexto de D_4\r\ntexto de E_5\r\n";
    DocumentoRevisado back;
    ASSERT_TRUE(lLeDocumentoRevisao(doc, kMarcador, tags, back));
    ASSERT_EQ(back.aTrechos.size(), 2u);
    EXPECT_EQ(back.aTrechos[0].cTag, "A_1");
    EXPECT_EQ(back.aPorcoes[0].acTextoDe, (std::vector<std::string>{"B_2", "C_3"}));
    EXPECT_EQ(back.aTrechos[1].cTag, "D_4");
    EXPECT_EQ(back.aPorcoes[3].acTextoDe, std::vector<std::string>{"E_5"});
    const ResultadoRevisao result = GravaRevisao(original, back);
    using Lista = std::vector<std::pair<std::string, std::vector<std::string>>>;
    Lista naoGravadas;
    for (const PorcaoLida& p : result.aForaDoLugar)
        naoGravadas.push_back({p.cTag, p.acTextoDe});
    EXPECT_EQ(
        naoGravadas,
        (Lista{{"A_1", {"B_2", "C_3"}}, {"B_2", {}}, {"C_3", {}}, {"D_4", {"E_5"}}, {"E_5", {}}}));
    EXPECT_EQ(cMensagemRevisao(result),
              "A revisão foi concluída e nenhuma correção foi feita.\r\rAs porções de texto abaixo "
              "não foram atualizadas porque uma linha de código de identificação foi removida ou "
              "alterada no documento revisado, e não se sabe a que porção pertence o texto que a "
              "seguia:\r[A_1] (pode conter o texto de [B_2], [C_3])\r[B_2] (linha de código "
              "removida ou alterada)\r[C_3] (linha de código removida ou alterada)\r[D_4] (pode "
              "conter o texto de [E_5])\r[E_5] (linha de código removida ou alterada)"_w);
}

// The revised text of each portion not written is kept, with the tag of the comment it was meant
// for and why; a text that holds nothing its record does not hold is not.
TEST(Ortografia, TheRevisedTextOfEachPortionNotWrittenIsKept) {
    const std::vector<std::string> tags = {"A_1", "B_2", "C_3"};
    std::vector<PorcaoRevisao> original;
    for (const std::string& tag : tags)
        original.push_back({tag, "texto de " + tag});
    struct C {
        const char* nome;
        std::string corpo; // the document between its markers
        std::vector<TextoNaoGravado> textos;
    };
    const std::string removida = "linha de código removida ou alterada"_w;
    const C cases[] = {
        {"a primeira linha de código alterada: o texto antes da primeira porção",
         "[X_9]\r\ntexto revisto de A_1\r\n[B_2]\r\ntexto de B_2\r\n[C_3]\r\ntexto de C_3",
         {{"A_1", removida, "[X_9]\r\ntexto revisto de A_1"}}},
        {"as duas primeiras removidas",
         "texto revisto de A_1\r\ntexto de B_2\r\n[C_3]\r\ntexto de C_3",
         {{"A_1", removida + "; pode conter também o texto de [B_2]"_w,
           "texto revisto de A_1\r\ntexto de B_2"}}},
        {"uma nota antes da primeira porção, nenhuma linha de código perdida",
         "[nota]\r\n[A_1]\r\ntexto de A_1\r\n[B_2]\r\ntexto de B_2\r\n[C_3]\r\ntexto de C_3",
         {}},
        {"um caractere fora da página de código",
         "[A_1]\r\ntexto \xE2\x86\x92 de A_1\r\n[B_2]\r\ntexto de B_2\r\n[C_3]\r\ntexto de C_3",
         {{"A_1", "caracteres que o Vorlane não aceita trocados por \"?\""_w, "texto ? de A_1"}}},
        {"uma cópia colada sem mudança de texto: só o texto que a segue, que pode ser o final do "
         "texto onde foi colada",
         "[A_1]\r\ntexto de A_1\r\n[B_2]\r\ntexto de B_2\r\n[A_1]\r\nnovo de A_1\r\n[C_3]\r\n"
         "texto de C_3",
         {{"A_1",
           "código repetido: texto após a cópia 2 de 2; pode conter também o texto de [B_2]"_w,
           "novo de A_1"}}},
        {"a terceira removida depois de corrigida a segunda",
         "[A_1]\r\ntexto de A_1\r\n[B_2]\r\ntexto revisto de B_2\r\ntexto de C_3",
         {{"B_2", "pode conter o texto de [C_3]", "texto revisto de B_2\r\ntexto de C_3"}}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.nome);
        DocumentoRevisado back;
        ASSERT_TRUE(lLeDocumentoRevisao(kMarcador + "\r\n" + c.corpo + "\r\n" + kMarcador,
                                        kMarcador, tags, back));
        EXPECT_EQ(GravaRevisao(original, back).aTextos, c.textos);
    }
}

// The lines of a text, at CR LF, CR or LF.
std::vector<std::string> linhasDe(const std::string& text) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out.back() += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out.emplace_back();
    }
    return out;
}

// Runs the action on the modal window of the title once it shows.
void quando(const std::string& caption, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(30);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, action, polls] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*polls == 3000) {
            ADD_FAILURE() << "no window " << caption;
            timer->stop();
            return;
        }
        if (!w || w->windowTitle() != toQString(caption)) return;
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

void clica(QWidget* dlg, const char* caption) {
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(caption) && b->isVisible()) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

class RevisaoTest : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        installShellFunctions();
        defineDirExe(folder());
        installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            return resposta_;
        });
        c1_ = novoRex(com("1.1", "-1", 3, "A organizaçao não define\r\nseus valores."_w), &cod1_);
        c2_ = novoRex(com("1.1", "-2", 1, "  Bom trabalho da organizaçao com riscos."_w), &cod2_);
        ASSERT_GT(c1_, 0);
        ASSERT_GT(c2_, 0);
        dh1_ = dhatz(c1_);
        messages_.clear();
    }
    void TearDown() override {
        defineDirExe({});
        ComentariosTest::TearDown();
    }
    std::string texto(long record) {
        dados::AreaPropria a(rex(), 1);
        a->goTo(record);
        return dados::cCampoDecripto(*a, "TEXTO");
    }
    std::string dhatz(long record) {
        dados::AreaPropria a(rex(), 1);
        a->goTo(record);
        return dados::cCampo(*a, "DHATZ");
    }
    // A review program: a shell script working on the document given as its argument.
    std::string script(const std::string& body) {
        const fs::path path = dir_ / "revisor.sh";
        writeFileBytes(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return fromPath(path);
    }
    // Reviews the examiner's individual comments with the script; "Concluir" once it ended
    // (its last line leaves a file behind).
    void revisa(const std::string& body) {
        const fs::path fim = dir_ / "revisor.fim";
        fs::remove(fim);
        const std::string program = script(body + "\n: > '" + fim.string() + "'");
        quando("Revisão ortográfica manual"_w, [fim](QWidget* popup) {
            auto* poll = new QTimer(popup);
            auto deadline = std::make_shared<QDeadlineTimer>(60000);
            QObject::connect(poll, &QTimer::timeout, popup, [poll, popup, fim, deadline] {
                const bool ended = fs::exists(fim);
                if (!ended && !deadline->hasExpired()) return;
                EXPECT_TRUE(ended) << "the review program did not end";
                poll->stop();
                clica(popup, "Concluir");
            });
            poll->start(20);
        });
        SelecaoRevisao choice;
        choice.lIndividuais = true;
        ORTOGCONT(program, choice);
    }
    // Reads a revised document back, as written with `original`, and writes what it gives back.
    static bool leEGrava(const std::string& bytes, const std::vector<PorcaoRevisao>& original,
                         ResultadoRevisao& result) {
        std::vector<std::string> tags;
        for (const PorcaoRevisao& p : original)
            tags.push_back(p.cTag);
        DocumentoRevisado back;
        if (!lLeDocumentoRevisao(bytes, kMarcador, tags, back)) return false;
        result = GravaRevisao(original, back);
        return true;
    }
    // The review's last message before the window of the texts not written, and that window's
    // (empty when it did not show).
    std::string desfecho() const {
        for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
            if (it->ident != "TextoRevisado") return it->texto;
        return {};
    }
    std::string naoGravados() const {
        return !messages_.empty() && messages_.back().ident == "TextoRevisado"
                   ? messages_.back().texto
                   : std::string();
    }
    bool houve(const std::string& text) const {
        for (const Mensagem& m : messages_)
            if (m.texto.find(text) != std::string::npos) return true;
        return false;
    }
    bool pastasTemporarias() const {
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().rfind("Temp-", 0) == 0) return true;
        return false;
    }

    int resposta_ = 1;
    long c1_ = 0, c2_ = 0;
    std::string cod1_, cod2_, dh1_;
};

// The paragraph of the review's message on tag lines removed or changed.
std::string semCodigoTitulo() {
    return "\r\rAs porções de texto abaixo não foram atualizadas porque uma linha de código de "
           "identificação foi removida ou alterada no documento revisado, e não se sabe a que "
           "porção pertence o texto que a seguia:"_w;
}

const char* const kCorrige = "sed -i 's/organizaçao/organização/g' \"$1\"";

TEST_F(RevisaoTest, TheCorrectedWordIsStoredAndTheRestLeftAsItWas) {
    revisa(kCorrige);
    EXPECT_EQ(texto(c1_), "A organização não define\r\nseus valores."_w);
    // The second comment changed too: written without its leading blanks.
    EXPECT_EQ(texto(c2_), "Bom trabalho da organização com riscos."_w);
    EXPECT_EQ(dhatz(c1_), dh1_);
    EXPECT_TRUE(houve("Deseja efetivar as alterações feitas na revisão?"_w));
    EXPECT_EQ(messages_.back().texto, "A revisão foi concluída."_w);
    EXPECT_FALSE(pastasTemporarias());
}

TEST_F(RevisaoTest, TheDocumentCarriesTheTagsOfTheExaminersComments) {
    // The script keeps a copy of the document it was given.
    revisa("cp \"$1\" '" + (dir_ / "visto.txt").string() + "'");
    const std::string seen = readFileBytes(dir_ / "visto.txt");
    EXPECT_NE(seen.find("\r\n[ComREX_00012" + cod1_ +
                        "]\r\n\r\nA organizaçao não define\r\nseus "
                        "valores.\r\n"),
              std::string::npos);
    EXPECT_EQ(seen.rfind("[Rev_", 0), 0u);
    // Nothing changed: nothing written, nothing asked.
    EXPECT_EQ(messages_.back().texto, "A revisão foi concluída e nenhuma correção foi feita."_w);
    EXPECT_FALSE(houve("Deseja efetivar"));
    EXPECT_FALSE(pastasTemporarias());
}

TEST_F(RevisaoTest, OutcomesOfDocumentsTheEditorsSave) {
    struct C {
        std::string body;
        std::string last; // the outcome's message
        bool corrected;   // the first comment holds the correction afterwards
        // The revised texts not written, as the window after the message shows them.
        std::string janela = {};
    };
    const std::string rewrite = std::string(kCorrige) + "; sed -i 's/\\[ComREX_00012" + cod1_ +
                                "\\]/[ComREX_00099" + cod1_ + "]/' \"$1\"";
    const C cases[] = {
        // LF-only lines are read as well.
        {std::string(kCorrige) + "; sed -i 's/\\r$//' \"$1\"", "A revisão foi concluída."_w, true},
        // A rewritten tag: that portion goes nowhere, which is told, and its corrected text (with
        // the line that replaced its tag) is shown; the other one is written.
        {rewrite,
         "A revisão foi concluída."_w + semCodigoTitulo() + "\r[ComREX_00012" + cod1_ +
             "] (linha de código removida ou alterada)"_w,
         false,
         "[ComREX_00012" + cod1_ + "] Comentário individual "_w + cod1_ +
             " do 00012, tópico 1.1-1 (linha de código removida ou alterada):\r\n[ComREX_00099"_w +
             cod1_ + "]\r\n\r\nA organização não define\r\nseus valores."_w},
        // The second tag line deleted: its text stands in the first portion; neither is written,
        // and the first portion's text, with the second's, is shown.
        {std::string(kCorrige) + "; sed -i '/^\\[ComREX_00012" + cod2_ + "\\]/d' \"$1\"",
         "A revisão foi concluída e nenhuma correção foi feita."_w + semCodigoTitulo() +
             "\r[ComREX_00012" + cod1_ + "] (pode conter o texto de [ComREX_00012"_w + cod2_ +
             "])\r[ComREX_00012" + cod2_ + "] (linha de código removida ou alterada)"_w,
         false,
         "[ComREX_00012" + cod1_ + "] Comentário individual "_w + cod1_ +
             " do 00012, tópico 1.1-1 (pode conter o texto de [ComREX_00012"_w + cod2_ +
             "]):\r\nA organização não define\r\nseus valores.\r\n\r\n\r\n  Bom trabalho da "
             "organização com riscos."_w},
        // Latin-1: not the document's format, nothing written.
        {std::string(kCorrige) +
             "; iconv -f UTF-8 -t LATIN1 \"$1\" > \"$1.l\" && mv \"$1.l\" \"$1\"",
         "O formato do documento com o resultado da revisão é inválido."_w, false},
        // A program that ends at once: the documents are equal.
        {"true", "A revisão foi concluída e nenhuma correção foi feita."_w, false},
        // The examiner emptied every text: nothing changes.
        {"sed -i '/^[^[]/d' \"$1\"", "A revisão foi concluída e nenhuma correção foi feita."_w,
         false},
    };
    const std::string before1 = texto(c1_);
    for (const C& c : cases) {
        SCOPED_TRACE(c.body);
        messages_.clear();
        revisa(c.body);
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(desfecho(), c.last);
        const std::string janela = naoGravados();
        if (c.janela.empty()) {
            EXPECT_EQ(janela, "");
        } else {
            EXPECT_EQ(janela.substr(janela.find("\r[") + 1), c.janela);
        }
        EXPECT_EQ(texto(c1_),
                  c.corrected ? "A organização não define\r\nseus valores."_w : before1);
        EXPECT_FALSE(pastasTemporarias());
        // Each case starts from the stored texts of before.
        const int area = rex().nAbre();
        table::area(area)->goTo(c1_);
        dados::lGravaRegistro(rex(), *table::area(area), c1_, [&](table::WorkArea& w) {
            return dados::GravaCripto(w, "TEXTO", before1);
        });
        table::area(area)->goTo(c2_);
        dados::lGravaRegistro(rex(), *table::area(area), c2_, [&](table::WorkArea& w) {
            return dados::GravaCripto(w, "TEXTO", "  Bom trabalho da organizaçao com riscos."_w);
        });
        rex().lFecha(area);
    }
}

TEST_F(RevisaoTest, AReviewersBracketLineAndWhatFollowsItStayInThePortion) {
    const std::string before2 = texto(c2_);
    revisa("sed -i 's/^A organizaçao não define\\r$/&\\n[nota interna]\\r\\nConferir na "
           "visita.\\r/' \"$1\"");
    EXPECT_EQ(
        texto(c1_),
        "A organizaçao não define\r\n[nota interna]\r\nConferir na visita.\r\nseus valores."_w);
    EXPECT_EQ(texto(c2_), before2);
    EXPECT_EQ(messages_.back().texto, "A revisão foi concluída."_w);
}

// Documents whose tag lines a reviewer changed, read back into four individual comments: the
// records written and the review's message. A tag that stands twice is ambiguous: neither its
// comment nor any whose text a copy of it stands in (or stands after its place) is written, and
// the message names them. So is a tag line removed or changed: neither its comment nor the one
// before, which holds its text.
TEST_F(RevisaoTest, TagLinesTheReviewerPastedRemovedOrAdded) {
    std::string cod3, cod4;
    const long c3 = novoRex(com("1.1", "-1", 3, "Terceiro comentário da organizaçao."_w), &cod3);
    const long c4 = novoRex(com("1.1", "-2", 1, "Quarto comentário da organizaçao."_w), &cod4);
    ASSERT_GT(c3, 0);
    ASSERT_GT(c4, 0);
    SelecaoRevisao choice;
    choice.lIndividuais = true;
    std::vector<std::string> leftOut;
    const std::vector<PorcaoRevisao> original = aPorcoesRevisao(choice, leftOut);
    ASSERT_EQ(original.size(), 4u);
    std::map<std::string, long> record;
    for (const auto& [code, rec] : std::vector<std::pair<std::string, long>>{
             {cod1_, c1_}, {cod2_, c2_}, {cod3, c3}, {cod4, c4}})
        record["ComREX_00012" + code] = rec;
    std::vector<std::string> tags, before;
    for (const PorcaoRevisao& p : original) {
        ASSERT_EQ(record.count(p.cTag), 1u) << p.cTag;
        tags.push_back(p.cTag);
        before.push_back(texto(record[p.cTag]));
    }
    auto id = [&tags](int k) { return "[" + tags[static_cast<std::size_t>(k)] + "]"; };
    auto revisto = [&original](int k) {
        return dados::semBrancos(original[static_cast<std::size_t>(k)].cTexto) + " Revisto.";
    };
    const std::string concluida = "A revisão foi concluída."_w;
    const std::string repetidos =
        "\r\rAs porções de texto abaixo não foram atualizadas porque um código de identificação "
        "aparece mais de uma vez no documento revisado, e não se sabe a que texto cada cópia "
        "pertence:"_w;
    const std::string removidos = semCodigoTitulo();
    // The portion that may hold the text of the portion whose tag line went, and that one.
    auto semCodigo = [&id](int holder, int gone) {
        return "\r" + id(holder) + " (pode conter o texto de "_w + id(gone) + ")\r" + id(gone) +
               " (linha de código removida ou alterada)"_w;
    };
    struct Caso {
        const char* nome;
        std::function<std::vector<std::string>()> textos; // the revised text of each portion
        std::function<void(std::string&)> edita;          // then the document's bytes
        std::vector<int> escritos;                        // the portions written
        std::function<std::string()> mensagem;
    };
    const Caso casos[] = {
        {"uma tag posterior colada no meio da primeira porção",
         [&] {
             return std::vector<std::string>{revisto(0) + "\r\n" + id(3) + "\r\n" + revisto(3) +
                                                 "\r\nFim da primeira.",
                                             revisto(1), revisto(2), revisto(3)};
         },
         {},
         {1},
         [&] {
             return concluida + repetidos + "\r" + id(0) + " (contém uma cópia do código "_w +
                    id(3) + ")\r" + id(2) + " (contém uma cópia do código "_w + id(3) + ")\r" +
                    id(3) + " (código repetido)"_w;
         }},
        {"uma tag anterior colada na terceira porção",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1),
                                             revisto(2) + "\r\n" + id(0) + "\r\n" + revisto(0),
                                             revisto(3)};
         },
         {},
         {1, 3},
         [&] {
             return concluida + repetidos + "\r" + id(0) + " (código repetido)"_w + "\r" + id(2) +
                    " (contém uma cópia do código "_w + id(0) + ")";
         }},
        // A tag line removed or changed: the text after it stands in the portion before, whose
        // comment may then hold another's text; neither is written.
        {"uma tag removida no meio",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1), revisto(2), revisto(3)};
         },
         [&](std::string& doc) { doc.erase(doc.find(id(2) + "\r\n"), id(2).size() + 2); },
         {0, 3},
         [&] { return concluida + removidos + semCodigo(1, 2); }},
        {"a última tag removida",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1), revisto(2), revisto(3)};
         },
         [&](std::string& doc) { doc.erase(doc.find(id(3) + "\r\n"), id(3).size() + 2); },
         {0, 1},
         [&] { return concluida + removidos + semCodigo(2, 3); }},
        {"uma tag sem o colchete final",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1), revisto(2), revisto(3)};
         },
         [&](std::string& doc) { doc.erase(doc.find(id(1) + "\r\n") + id(1).size() - 1, 1); },
         {2, 3},
         [&] { return concluida + removidos + semCodigo(0, 1); }},
        {"uma tag com um algarismo trocado",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1), revisto(2), revisto(3)};
         },
         [&](std::string& doc) { doc[doc.find(id(2) + "\r\n") + id(2).size() - 2] = 'x'; },
         {0, 3},
         [&] { return concluida + removidos + semCodigo(1, 2); }},
        // The second tag line removed and the third portion pasted again after the last: the
        // first holds the second's text and a copy of the third; nothing is written.
        {"uma tag removida e outra porção colada de novo mais abaixo",
         [&] {
             return std::vector<std::string>{revisto(0), revisto(1), revisto(2),
                                             revisto(3) + "\r\n" + id(2) + "\r\n" + revisto(2)};
         },
         [&](std::string& doc) { doc.erase(doc.find(id(1) + "\r\n"), id(1).size() + 2); },
         {},
         [&] {
             return "A revisão foi concluída e nenhuma correção foi feita."_w + repetidos + "\r" +
                    id(0) + " (contém uma cópia do código "_w + id(2) + ")\r" + id(2) +
                    " (código repetido)\r"_w + id(3) + " (contém uma cópia do código "_w + id(2) +
                    ")" + removidos + "\r" + id(0) + " (pode conter o texto de " + id(1) + ")\r" +
                    id(1) + " (linha de código removida ou alterada)"_w;
         }},
        {"uma linha entre colchetes alheia",
         [&] {
             return std::vector<std::string>{revisto(0), "[nota do revisor]\r\n" + revisto(1),
                                             revisto(2), revisto(3)};
         },
         {},
         {0, 1, 2, 3},
         [&] { return concluida; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<std::string> textos = c.textos();
        std::vector<PorcaoRevisao> revised = original;
        for (std::size_t k = 0; k < 4; ++k)
            revised[k].cTexto = textos[k];
        std::string doc = cDocumentoRevisao(kMarcador, revised);
        if (c.edita) c.edita(doc);
        DocumentoRevisado back;
        ASSERT_TRUE(lLeDocumentoRevisao(doc, kMarcador, tags, back));
        const ResultadoRevisao result = GravaRevisao(original, back);
        EXPECT_EQ(cMensagemRevisao(result), c.mensagem());
        for (int k = 0; k < 4; ++k) {
            const bool escrito =
                std::find(c.escritos.begin(), c.escritos.end(), k) != c.escritos.end();
            std::string esperado =
                escrito ? textos[static_cast<std::size_t>(k)] : before[static_cast<std::size_t>(k)];
            EXPECT_EQ(texto(record[tags[static_cast<std::size_t>(k)]]), esperado) << k;
        }
        // Each case starts from the stored texts of before.
        for (std::size_t k = 0; k < 4; ++k) {
            const long rec = record[tags[k]];
            const int area = rex().nAbre();
            table::area(area)->goTo(rec);
            dados::lGravaRegistro(rex(), *table::area(area), rec, [&](table::WorkArea& w) {
                return dados::GravaCripto(w, "TEXTO", before[k]);
            });
            rex().lFecha(area);
        }
    }
}

// What a review program may do to the tag lines of five comments (the first, the middle and the
// last of them), alone and two at a time, each document read back into the comments' records:
// no comment is written with a text that is not its own revised text, and every comment not
// written is named in the review's message and shown in the window of the texts not written,
// under a heading that names every comment whose revised text stands under it. A tag line that
// stands once and in the order of the others is taken to stand in its place: two edits of one tag
// (its line removed and pasted back elsewhere) or a line moved past lines that are gone leave a
// document that no reading can tell from text moved between comments, so the pairs touch different
// tags, and a moved line touches the tags it passes.
TEST_F(RevisaoTest, NoCommentIsWrittenWithAnothersTextWhateverHappensToTheTagLines) {
    const int n = 5;
    std::map<std::string, long> record{{"ComREX_00012" + cod1_, c1_},
                                       {"ComREX_00012" + cod2_, c2_}};
    for (int i = 3; i <= n; ++i) {
        std::string code;
        const long rec = novoRex(com("1.1", i % 2 ? "-1" : "-2", 3,
                                     "Comentário "_w + std::to_string(i) + " da organizaçao."_w),
                                 &code);
        ASSERT_GT(rec, 0);
        record["ComREX_00012" + code] = rec;
    }
    SelecaoRevisao choice;
    choice.lIndividuais = true;
    std::vector<std::string> leftOut;
    const std::vector<PorcaoRevisao> original = aPorcoesRevisao(choice, leftOut);
    std::vector<std::string> tags;
    for (const PorcaoRevisao& p : original)
        tags.push_back(p.cTag);
    ASSERT_EQ(tags.size(), static_cast<std::size_t>(n));
    std::vector<long> recs;
    std::vector<std::string> before;
    for (const std::string& tag : tags) {
        ASSERT_EQ(record.count(tag), 1u) << tag;
        recs.push_back(record[tag]);
        before.push_back(texto(record[tag]));
    }
    // The revised text of each comment: two lines, each found nowhere else.
    std::vector<std::array<std::string, 2>> revisto;
    for (int k = 0; k < n; ++k)
        revisto.push_back({"Comentário "_w + std::to_string(k + 1) + " revisto,",
                           "com a organização "_w + std::to_string(k + 1) + " corrigida."_w});

    // The document between its markers, line by line; each line of the review as written keeps
    // its number (3k+1 the tag line of comment k, 3k+2 and 3k+3 its text), a pasted line has none.
    struct Linha {
        std::string texto;
        int id;
    };
    std::vector<Linha> documento{{"", 0}};
    for (int k = 0; k < n; ++k) {
        documento.push_back({"[" + tags[k] + "]", 3 * k + 1});
        documento.push_back({"", 0});
        documento.push_back({toUtf8(revisto[k][0]), 3 * k + 2});
        documento.push_back({toUtf8(revisto[k][1]), 3 * k + 3});
        documento.push_back({"", 0});
    }
    auto onde = [](std::vector<Linha>& doc, int id) {
        return std::find_if(doc.begin(), doc.end(), [id](const Linha& l) { return l.id == id; });
    };
    struct Edicao {
        std::string nome;
        std::set<int> toca; // the tags it touches
        std::function<void(std::vector<Linha>&)> faz;
    };
    auto num = [](int k) { return std::to_string(k + 1); };
    auto tagDe = [&tags](int k) { return "[" + tags[static_cast<std::size_t>(k)] + "]"; };
    // A tag line's text replaced.
    auto troca = [&](int k, const std::string& line, const std::string& nome, std::set<int> toca) {
        return Edicao{nome, std::move(toca),
                      [=](std::vector<Linha>& doc) { onde(doc, 3 * k + 1)->texto = line; }};
    };
    // Lines put in before (or after) a line of the review as written.
    auto poe = [&](const std::string& nome, std::set<int> toca, int id, bool depois,
                   std::vector<std::string> lines) {
        return Edicao{nome, std::move(toca), [=](std::vector<Linha>& doc) {
                          auto at = onde(doc, id) + (depois ? 1 : 0);
                          for (const std::string& line : lines)
                              at = doc.insert(at, {line, -1}) + 1;
                      }};
    };
    auto removida = [&](int k) {
        return Edicao{"linha " + num(k) + " removida", {k}, [=](std::vector<Linha>& doc) {
                          doc.erase(onde(doc, 3 * k + 1));
                      }};
    };
    auto alterada = [&](int k) {
        const std::string tag = tags[static_cast<std::size_t>(k)];
        return troca(k, "[" + tag.substr(0, tag.size() - 1) + "x]",
                     "linha " + num(k) + " com um algarismo trocado", {k});
    };
    auto semColchete = [&](int k) {
        return troca(k, "[" + tags[static_cast<std::size_t>(k)],
                     "linha " + num(k) + " sem o colchete final", {k});
    };
    auto trocadaPor = [&](int k, int outra) {
        return troca(k, tagDe(outra), "linha " + num(k) + " trocada pela " + num(outra),
                     {k, outra});
    };
    // Into the middle of the text of comment `q`, past the tag lines between.
    auto movida = [&](int k, int q) {
        std::set<int> toca{k};
        for (int j = std::min(k + 1, q + 1); j <= std::max(k - 1, q); ++j)
            toca.insert(j);
        return Edicao{"linha " + num(k) + " movida para o texto " + num(q), toca,
                      [=](std::vector<Linha>& doc) {
                          const Linha line = *onde(doc, 3 * k + 1);
                          doc.erase(onde(doc, 3 * k + 1));
                          doc.insert(onde(doc, 3 * q + 3), line);
                      }};
    };
    auto repetida = [&](int k, int q) {
        return poe("linha " + num(k) + " repetida no texto " + num(q), {k}, 3 * q + 3, false,
                   {tagDe(k)});
    };
    // A copy of the tag line with a copy of the text of comment `de` (told from the text itself
    // by its last word), after the text of comment `q`.
    auto colada = [&](int k, int de, int q) {
        const auto d = static_cast<std::size_t>(de);
        return poe("linha " + num(k) + " colada com o texto " + num(de) + " após o texto " + num(q),
                   {k}, 3 * q + 3, true,
                   {"", tagDe(k), "", toUtf8(revisto[d][0] + " (cópia)"_w),
                    toUtf8(revisto[d][1] + " (cópia)"_w)});
    };
    const std::vector<Edicao> simples = {
        removida(0),      removida(2),      removida(4),     alterada(0),     alterada(2),
        alterada(4),      semColchete(0),   semColchete(2),  semColchete(4),  trocadaPor(0, 2),
        trocadaPor(2, 4), trocadaPor(4, 0), movida(0, 2),    movida(2, 0),    movida(2, 4),
        movida(4, 1),     repetida(0, 3),   repetida(2, 2),  repetida(4, 0),  colada(0, 0, 4),
        colada(2, 2, 1),  colada(2, 2, 3),  colada(4, 4, 0), colada(2, 3, 0), colada(4, 0, 2),
    };
    // The case of the report first: the second tag line removed, the third comment pasted again
    // after the fourth.
    std::vector<std::vector<Edicao>> casos{{removida(1), colada(2, 2, 3)}};
    for (const Edicao& e : simples)
        casos.push_back({e});
    for (std::size_t a = 0; a < simples.size(); ++a)
        for (std::size_t b = a + 1; b < simples.size(); ++b) {
            std::vector<int> comuns;
            std::set_intersection(simples[a].toca.begin(), simples[a].toca.end(),
                                  simples[b].toca.begin(), simples[b].toca.end(),
                                  std::back_inserter(comuns));
            if (comuns.empty()) casos.push_back({simples[a], simples[b]});
        }

    // What is checked is where each text goes: the records written are flushed once, at the end.
    table::DurableAction umaGravacao;
    int gravados = 0;
    for (const std::vector<Edicao>& caso : casos) {
        std::string nome;
        std::vector<Linha> doc = documento;
        for (const Edicao& e : caso) {
            nome += (nome.empty() ? "" : " + ") + e.nome;
            e.faz(doc);
        }
        SCOPED_TRACE(nome);
        std::string bytes = kMarcador + "\r\n";
        for (const Linha& l : doc)
            bytes += l.texto + "\r\n";
        bytes += kMarcador + "\r\n";
        ResultadoRevisao result;
        ASSERT_TRUE(leEGrava(bytes, original, result));
        const std::string mensagem = cMensagemRevisao(result), janela = cTextosNaoGravados(result);
        // The window's parts: a heading that names the comment and why, then the text.
        struct Parte {
            std::string cabeca, texto;
        };
        std::vector<Parte> partes;
        for (const std::string& line : linhasDe(janela)) {
            bool cabeca = false;
            for (const std::string& tag : tags)
                cabeca = cabeca || (line.rfind("[" + tag + "] ", 0) == 0 && line.size() > 2 &&
                                    line.compare(line.size() - 2, 2, "):") == 0);
            if (cabeca)
                partes.push_back({line, {}});
            else if (!partes.empty())
                partes.back().texto += line + "\n";
        }
        auto tem = [](const std::string& text, const std::string& line) {
            return text.find(line + "\n") != std::string::npos;
        };
        for (int k = 0; k < n; ++k) {
            const std::size_t kk = static_cast<std::size_t>(k);
            const std::string agora = texto(recs[kk]);
            const bool gravado = agora == revisto[kk][0] + "\r\n" + revisto[kk][1];
            EXPECT_TRUE(gravado || agora == before[kk])
                << "comentário " << num(k) << ": " << toUtf8(agora);
            if (gravado) {
                ++gravados;
                continue;
            }
            EXPECT_NE(mensagem.find(tagDe(k)), std::string::npos)
                << "comentário " << num(k) << " na mensagem:\n"
                << toUtf8(mensagem);
            // Each of its lines under a heading that names it.
            for (const std::string& line : revisto[kk]) {
                bool mostrada = false;
                for (const Parte& parte : partes)
                    mostrada = mostrada || (parte.cabeca.find(tagDe(k)) != std::string::npos &&
                                            tem(parte.texto, line));
                EXPECT_TRUE(mostrada) << "comentário " << num(k) << " na janela:\n"
                                      << toUtf8(janela);
            }
        }
        for (const Parte& parte : partes) {
            const std::string tag = parte.cabeca.substr(0, parte.cabeca.find(']') + 1);
            // The message's lines on the comment of the heading.
            std::string sobre;
            for (const std::string& line : linhasDe(mensagem))
                if (line.rfind(tag + " (", 0) == 0) sobre += line;
            const std::size_t motivo = parte.cabeca.find(" (");
            const bool propria = parte.cabeca.compare(motivo, 8, " (contém"_w) == 0 ||
                                 parte.cabeca.compare(motivo, 13, " (pode conter") == 0;
            for (int j = 0; j < n; ++j) {
                if (!tem(parte.texto, revisto[static_cast<std::size_t>(j)][0]) &&
                    !tem(parte.texto, revisto[static_cast<std::size_t>(j)][1]))
                    continue;
                EXPECT_NE(parte.cabeca.find(tagDe(j)), std::string::npos)
                    << "o texto " << num(j) << " sob " << toUtf8(parte.cabeca);
                // The text that follows a comment's own line: the message names it with the
                // comments whose text may stand there.
                if (propria && tagDe(j) != tag) {
                    EXPECT_NE(sobre.find(tagDe(j)), std::string::npos)
                        << "o texto " << num(j) << " sob " << toUtf8(parte.cabeca)
                        << "; a mensagem: " << toUtf8(sobre);
                }
            }
        }
        // Each case starts from the stored texts of before.
        for (std::size_t k = 0; k < recs.size(); ++k) {
            if (texto(recs[k]) == before[k]) continue;
            const int area = rex().nAbre();
            table::area(area)->goTo(recs[k]);
            dados::lGravaRegistro(rex(), *table::area(area), recs[k], [&](table::WorkArea& w) {
                return dados::GravaCripto(w, "TEXTO", before[k]);
            });
            rex().lFecha(area);
        }
    }
    // Not a table of documents that write nothing.
    EXPECT_GT(gravados, static_cast<int>(casos.size()));
    EXPECT_TRUE(umaGravacao.finish());
}

TEST_F(RevisaoTest, RefusingToApplyWritesNothing) {
    resposta_ = 0;
    const std::string before = texto(c1_);
    revisa(kCorrige);
    EXPECT_TRUE(houve("Deseja efetivar as alterações feitas na revisão?"_w));
    EXPECT_EQ(texto(c1_), before);
    EXPECT_FALSE(pastasTemporarias());
}

TEST_F(RevisaoTest, ATextWithAnIdentifierShapedLineIsLeftOutAndNamed) {
    std::string code;
    const long rec =
        novoRex(com("1.1", "-1", 3, "Texto da organizaçao\r\n[ComRA_00123001]\r\nresto."_w), &code);
    ASSERT_GT(rec, 0);
    const std::string before = texto(rec);
    messages_.clear();
    revisa(kCorrige);
    EXPECT_EQ(texto(rec), before);
    EXPECT_EQ(texto(c1_), "A organização não define\r\nseus valores."_w);
    EXPECT_NE(messages_.back().texto.find("[ComREX_00012" + code + "]"), std::string::npos);
}

TEST_F(RevisaoTest, OnlyTheExaminersOwnAndNeverIgnoredTeamComments) {
    // Another examiner's comment, and team comments one of them ignored.
    const int area = rex().nAbre();
    table::WorkArea& a = *table::area(area);
    ASSERT_TRUE(a.appendBlank());
    a.fieldPut("NUMEX", Value(77));
    a.fieldPut("CODREX", Value(std::string("001")));
    a.fieldPut("NUMCAND", Value(-1));
    a.fieldPut("CODCRIT", Value(std::string("1.1-1")));
    dados::GravaCripto(a, "TEXTO", "Do outro.");
    a.commit();
    rex().lFecha(area);
    const int ra = this->ra().nAbre();
    table::WorkArea& b = *table::area(ra);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(b.appendBlank());
        b.fieldPut("NUMEX", Value(kEx));
        b.fieldPut("CODRA", Value(std::string(i == 1 ? "001" : "002")));
        b.fieldPut("NUMCAND", Value(-1));
        b.fieldPut("CODCRIT", Value(std::string("1.1-1")));
        b.fieldPut("IGNRA", Value(i == 2));
        dados::GravaCripto(b, "TEXTO", i == 1 ? "Da equipe." : "Ignorado.");
    }
    b.commit();
    this->ra().lFecha(ra);

    SelecaoRevisao choice;
    choice.lIndividuais = true;
    choice.lEquipe = true;
    std::vector<std::string> leftOut;
    std::vector<std::string> tags;
    for (const PorcaoRevisao& p : aPorcoesRevisao(choice, leftOut))
        tags.push_back(p.cTag);
    EXPECT_EQ(tags, (std::vector<std::string>{"ComREX_00012" + cod1_, "ComREX_00012" + cod2_,
                                              "ComRA_00012001"}));
    choice.lSoProprios = false;
    tags.clear();
    for (const PorcaoRevisao& p : aPorcoesRevisao(choice, leftOut))
        tags.push_back(p.cTag);
    EXPECT_EQ(tags.size(), 4u);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "ComREX_00077001"), tags.end());
}

TEST_F(RevisaoTest, ARecordAnotherCopyHoldsIsSkippedAndNamed) {
    Copia outra(folder(), 13);
    ASSERT_TRUE(outra.base.oComRex->lTrava(c1_));
    const std::string before = texto(c1_);
    revisa(kCorrige);
    EXPECT_EQ(texto(c1_), before);
    EXPECT_EQ(texto(c2_), "Bom trabalho da organização com riscos."_w);
    const std::string last = desfecho();
    EXPECT_EQ(last.rfind("A revisão foi concluída."_w, 0), 0u);
    EXPECT_NE(last.find("[ComREX_00012" + cod1_ + "]"), std::string::npos);
    EXPECT_EQ(last.find("[ComREX_00012" + cod2_ + "]"), std::string::npos);
    // The correction of the comment held is shown, to be copied.
    const std::string janela = naoGravados();
    EXPECT_NE(janela.find("\r[ComREX_00012" + cod1_ + "] Comentário individual "_w + cod1_ +
                          " do 00012, tópico 1.1-1 (registro em uso em outra cópia do "
                          "programa):\r\nA organização não define\r\nseus valores."_w),
              std::string::npos)
        << toUtf8(janela);
    EXPECT_EQ(janela.find("[ComREX_00012" + cod2_ + "]"), std::string::npos) << toUtf8(janela);
    outra.base.oComRex->nDestrava(c1_);
}

TEST_F(RevisaoTest, TheDialogChecksItsChoicesAndFollowsItsBoxes) {
    bool checked = false;
    quando("Verificação Ortográfica"_w, [&](QWidget* dlg) {
        auto* codes = dlg->findChild<QLineEdit*>("codigosIndividuais");
        auto* own = dlg->findChild<QCheckBox*>("soProprios");
        auto* individual = dlg->findChild<QCheckBox*>("individuais");
        auto* program = dlg->findChild<QLineEdit*>("aplicativo");
        ASSERT_TRUE(codes && own && individual && program);
        EXPECT_FALSE(codes->isEnabled());
        EXPECT_FALSE(own->isEnabled());
        EXPECT_EQ(codes->text().trimmed(), "TODOS");
        clica(dlg, "Ok");
        EXPECT_TRUE(houve("Você não selecionou nada para revisar."_w));
        individual->click();
        EXPECT_TRUE(codes->isEnabled());
        EXPECT_TRUE(own->isEnabled());
        EXPECT_TRUE(own->isChecked());
        program->setFocus();
        program->selectAll();
        program->insert("/nao/existe");
        clica(dlg, "Ok");
        EXPECT_TRUE(houve("O aplicativo /nao/existe não foi localizado."_w));
        // A file that cannot be run is no program either.
        writeFileBytes(dir_ / "texto.txt", "x");
        program->selectAll();
        program->insert(toQString(fromPath(dir_ / "texto.txt")));
        clica(dlg, "Ok");
        EXPECT_TRUE(
            houve("O aplicativo "_w + fromPath(dir_ / "texto.txt") + " não foi localizado."_w));
        if (const char* capture = std::getenv("VORLAP_CAPTURA"))
            dlg->grab().save(QString::fromUtf8(capture));
        checked = true;
        clica(dlg, "Cancelar");
    });
    EXPECT_FALSE(LORTOGRAFIA());
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace vorlap::test
