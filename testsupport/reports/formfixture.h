#pragma once
// What the comment forms' tests share: an open evaluation with comments, a canvas of 120 x 80
// drawing into a context that logs every text with its position, under fixed text widths.
#include "data/base/termos.h"
#include "reports/canvas.h"
#include "support/devicecontext.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/tempfolders.h"
#include "support/textmeasure.h"
#include "support/textutil.h"
#include "testsupport/childprocess.h"
#include "testsupport/data/comentarios_fixture.h"

#include <QProcess>
#include <QString>
#include <filesystem>
#include <iostream>

namespace vorlap::test {

// A context that logs every text with its position.
class Registro : public DeviceContext {
public:
    struct Texto {
        int x, y;
        std::string text;
    };
    std::vector<Texto> textos;
    int paginas = 0;
    bool extTextOut(int x, int y, unsigned, const QRect*, std::string_view text) override {
        textos.push_back({x, y, std::string(text)});
        return true;
    }
};

// Scores read back as "P=<score> D=<detail>", none as "sem".
class PontuacaoTexto : public PontuacaoContaOM {
public:
    std::string cDetPonVazio(int, const std::string&) override { return "vazio"; }
    std::string cTxtPercDet(int, const std::string&, double score, const std::string& d) override {
        if (score < 0) return "--- (" + d + ")";
        return std::to_string(static_cast<int>(score * 10)) + "/10% (" + d + ")";
    }
};

class FormTest : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        // The program folder, where the temporary folders are made, is the test's own: other
        // test programs running at the same time make and remove theirs beside the executable.
        savedShell_ = shellServices();
        ShellServices s = savedShell_;
        const std::string pasta = folder();
        s.programFolder = [pasta] { return pasta; };
        installShellServices(s);
        installTextMeasurer(std::make_shared<FixedTextMeasurer>(10, 20));
        savedParms_ = std::move(OPARMSIS);
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->cNomeEX = "Examinador";
        OPARMSIS->cIniNPV = "PV";
        canvas.Cria({}, 4800, 6600, 7, 0, 0, 0, 120, 80, nullptr);
        canvas.DesenhaEm(&log);
    }
    void TearDown() override {
        canvas.Fim(true);
        OPARMSIS = std::move(savedParms_);
        installTextMeasurer(nullptr);
        installShellServices(savedShell_);
        ComentariosTest::TearDown();
    }
    long grava(const std::string& item, const std::string& topic, int sign, const std::string& text,
               int req = 1, bool vv = false, const std::string& tpv = "") {
        COMENTARIO c = com(item, topic, sign, text, req);
        c.lCVV = vv;
        c.cTPV = tpv;
        return novoRex(c);
    }
    // The first logged text equal to `text` (or beginning with it, with `prefix`).
    const Registro::Texto* acha(const std::string& text, bool prefix = false) const {
        for (const auto& t : log.textos)
            if (prefix ? t.text.find(text) != std::string::npos : t.text == text) return &t;
        return nullptr;
    }
    void despeja() const {
        if (!getenv("FORM1_DESPEJA")) return;
        for (const auto& t : log.textos)
            std::cerr << t.y << " " << t.x << " [" << t.text << "]\n";
        for (const auto& m : messages_)
            std::cerr << "msg [" << m.texto << "]\n";
    }
    // How many temporary folders "Temp-*" stand beside a new one.
    static int nTemps() {
        const std::string tmp = CNOVODIRTEMP();
        const std::filesystem::path raiz = std::filesystem::path(toPath(tmp)).parent_path();
        MATADIRTEMP(tmp);
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(raiz))
            if (e.path().filename().string().rfind("Temp-", 0) == 0) ++n;
        return n;
    }
    // What a tool says of a file: "pdfinfo" its pages, "pdftotext" its text.
    static QString saida(const char* tool, const std::string& pdf) {
        vorlap::test::ChildProcess p;
        QStringList args;
        if (std::string(tool) == "pdftotext") args << "-layout";
        args << QString::fromStdString(pdf);
        if (std::string(tool) == "pdftotext") args << "-";
        p.start(tool, args);
        if (!p.waitForFinished(60000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int y(double line) const { return canvas.nYlin(line); }
    int x(double column) const { return canvas.nXcol(column); }

    IMPRESSORAEMF canvas;
    Registro log;
    std::unique_ptr<PARMSISTEMA> savedParms_;
    ShellServices savedShell_;
};

} // namespace vorlap::test
