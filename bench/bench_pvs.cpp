// Form 9 over 1,000 verification points of the shipped set "CRITRE" (three sheets a page, in
// item order): the selection through the temporary index and its filter, the sheets drawn into
// their page files to the last one; beside a hand-written peer doing the same work in the same
// run: the engine reading the same records, deciphering each text, sorting them, finding each
// PV's comment, wrapping the texts with QTextLayout and drawing the sheets with QPainter into
// one QPicture per page.
#include "bench/benchcomum.h"
#include "data/base/registros.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/ponver.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/form9.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QTextLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

// The number passed to each table object's Cria and written to the NUMEX field of every comment
// and PV record.
constexpr int kEx = 12;
// Each PV i is linked to comment i % kComentarios, so every one of the 200 comments is shared by
// five PVs.
constexpr int kPVs = 1000;
constexpr int kComentarios = 200;
// Page size in canvas units and its character grid; the peer derives its cell from these with
// integer division: 4800 / 132 = 36 wide, 6600 / 75 = 88 high.
constexpr int kW = 4800, kH = 6600, kCols = 132, kLines = 75;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_pvs");
}

// Builds a repeatable text of exactly size bytes: the head, the number, then the word list
// starting at word n % 15 and cycling until long enough. For example, texto("PV", 3, 300) starts
// "PV 3: de treinamento e ..." before being cut to 300 bytes.
std::string texto(const char* head, int n, std::size_t size) {
    static const char* words[] = {"Verificar", "os",      "registros", "de",  "treinamento",
                                  "e",         "as",      "atas",      "das", "reuniões",
                                  "de",        "análise", "crítica",   "do",  "desempenho."};
    std::string s = std::string(head) + " " + std::to_string(n) + ": ";
    // Starting the cycle at n gives each record a different word order. The size check is made
    // after fromUtf8, so the length counts converted bytes.
    for (std::size_t i = static_cast<std::size_t>(n); s.size() < size; ++i)
        s += fromUtf8(words[i % 15]) + " ";
    // Cuts the overshoot of the last word, which can end the text mid-word.
    s.resize(size);
    return s;
}

// Builds the program folder once: a temporary folder with dados and paginas, the tables created
// there, 200 comments and 1,000 PVs written, and OBASESIS pointed at this base. The destructor
// undoes all of it.
struct Stage {
    fs::path dir;
    BASEVORLANE base;
    Stage() {
        // The process id in the name keeps runs in parallel from sharing a folder.
        dir = fs::temp_directory_path() / ("vorlap_bench_pvs_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        fs::create_directories(dir / "paginas");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        const std::string dados = fromPath(dir / "dados");
        // The base is created before any table object is attached to it, because each object's
        // Cria is given &base.
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, dados, kEx);
        base.oExam->lAtzExam(kEx, NCANDSIS, "AB", "Ana", "", "", "", true, 0, 0, "", 0);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, dados, kEx, nullptr);
        auto pv = std::make_unique<PONVERDBF>();
        pv->Cria(&base, dados, kEx);
        base.oPonVer = std::move(pv);
        // Set only after all four table objects exist, and cleared in the destructor before
        // base.Fim().
        OBASESIS = &base;
        std::vector<std::string> topicos;
        // Keeps up to 30 codes from acCodCrit, skipping empty ones, those ending in '*' and those
        // that are their own cSuperCodCrit. Comments and PVs then cycle over this list.
        for (const auto& t : base.oCrit->acCodCrit(0, -3)) {
            if (t.empty() || t.back() == '*') continue;
            if (base.oCrit->cSuperCodCrit(t) == t) continue;
            topicos.push_back(t);
            if (topicos.size() == 30) break;
        }
        {
            const int area = base.oComRa->nAbre(true);
            table::WorkArea* a = table::area(area);
            for (int i = 0; i < kComentarios; ++i) {
                a->appendBlank();
                a->fieldPut("NUMCAND", Value(NCANDSIS));
                a->fieldPut("NUMEX", Value(kEx));
                // Three-digit comment code: to_string(1000 + i).substr(1) gives "007" for i = 7,
                // and "199" for the last one.
                a->fieldPut("CODRA", Value(dados::cPad(std::to_string(1000 + i).substr(1), 3)));
                a->fieldPut("CODCRIT",
                            Value(topicos[static_cast<std::size_t>(i) % topicos.size()]));
                a->fieldPut("PFOM", Value(1 + i % 4));
                // The 400-byte body is stored enciphered by CCRIPTO as a memo, so both sides pay
                // the deciphering cost when reading.
                a->fieldPut("TEXTO", Value::memo(CCRIPTO(texto("Comentário", i, 400))));
            }
            // Committed before lFecha so the 200 records are on disk before the PVs are written.
            a->commit();
            base.oComRa->lFecha(area);
        }
        const int area = base.oPonVer->nAbre(true);
        table::WorkArea* a = table::area(area);
        const char* locais[] = {"Diretoria", "Fábrica", "Recursos Humanos", "Qualidade"};
        for (int i = 0; i < kPVs; ++i) {
            // c picks the linked comment, e.g. i = 205 gives c = 5, whose NUMCODRA is cStrN(12, 5)
            // + "005". That is the same key the peer builds from NUMEX and CODRA.
            const int c = i % kComentarios;
            a->appendBlank();
            a->fieldPut("NUMCAND", Value(NCANDSIS));
            a->fieldPut("NUMEX", Value(kEx));
            // Three-digit PV code from 1 + i % 999: i = 0 gives "001", i = 998 gives "999", and i
            // = 999 gives "001" again, so one code appears twice.
            a->fieldPut("CODPV", Value(std::to_string(1000 + i % 999 + 1).substr(1)));
            a->fieldPut("NUMCODRA",
                        Value(dados::cStrN(kEx, 5) + std::to_string(1000 + c).substr(1)));
            // Takes the topic of its comment, c % topicos.size(), so a PV and its comment always
            // share CODCRIT.
            a->fieldPut("CODCRIT", Value(topicos[static_cast<std::size_t>(c) % topicos.size()]));
            a->fieldPut("PLANO", Value(1));
            a->fieldPut("PFOM", Value(1 + c % 4));
            // Groups cycle A, B, C by record number.
            a->fieldPut("GRUPO", Value(std::string(1, static_cast<char>('A' + i % 3))));
            dados::GravaCripto(*a, "TEXTO", texto("PV", i, 300));
            // Only odd records get an observation; even ones store an enciphered empty string.
            dados::GravaCripto(*a, "OBS", i % 2 ? texto("Obs", i, 200) : std::string());
            dados::GravaCripto(*a, "LOCAL", fromUtf8(locais[i % 4]));
            dados::GravaCripto(*a, "CARGO", "Gerente");
            dados::GravaCripto(*a, "CONTATO", "Contato " + std::to_string(i % 7));
        }
        a->commit();
        base.oPonVer->lFecha(area);
    }
    // Resets the global pointer and the shell services before the folder they refer to is removed.
    // The error_code keeps a failed removal from throwing during static destruction.
    ~Stage() {
        OBASESIS = nullptr;
        base.Fim();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Path of page n under paginas, handed to the canvas as its page-file callback.
    std::string pagina(int n) const {
        return fromPath(dir / "paginas" / ("Form9-" + std::to_string(n) + ".emf"));
    }
};

// Function-local static, so the data is built on first use by either benchmark and reused by both.
Stage& stage() {
    static Stage s;
    return s;
}

// Times the whole report. The two tables are opened, the selection is filled and filtered, and a
// temporary index is built with a filter. IMPFORM9 then draws three sheets a page, and everything
// is released in reverse order.
void BM_Form9(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    int pages = 0;
    for (auto _ : state) {
        const int com = s.base.oComRa->nAbre();
        const int area = s.base.oPonVer->nAbre();
        SelecaoPV sel;
        sel.nAreaPV = area;
        sel.nAreaCom = com;
        // The selection carries both area numbers and goes through LFORM9FILTRO before the index
        // whose filter expression is lForm9Filtro() is built.
        LFORM9FILTRO(sel);
        // Key: topic, cNtxPFOM(PFOM), then deciphered LOCAL, CARGO and upper-cased CONTATO. The
        // peer's sort uses the same fields in the same order.
        s.base.oPonVer->NtxTemp(area,
                                "CODCRIT + cNtxPFOM(PFOM) + cDecripto(LOCAL) + cDecripto(CARGO) + "
                                "upper(cDecripto(CONTATO))",
                                "lForm9Filtro()");
        IMPRESSORAEMF c;
        c.Cria([&s](int n) { return s.pagina(n); }, kW, kH, 0, 0, 0, 0, kCols, kLines, nullptr);
        IMPFORM9(c, area, com, 3, 0);
        // Read before c.Fim(); the counter reports the count from the last iteration.
        pages = c.nPaginas();
        c.Fim();
        // The temporary index is ended while its area is still open, before lFecha.
        s.base.oPonVer->FimNtxTemp(area);
        s.base.oPonVer->lFecha(area);
        s.base.oComRa->lFecha(com);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form9)->Unit(benchmark::kMillisecond);

// The peer: the same records, deciphered, sorted, joined with their comments, wrapped and
// drawn by hand, three sheets a page.
void BM_Form9_Peer(benchmark::State& state) {
    ensureApp();
    Stage& s = stage();
    // Cell size in picture units: 36 by 88.
    const int cw = kW / kCols, ch = kH / kLines;
    QFont font("Liberation Sans");
    font.setPixelSize(ch);
    int pages = 0;
    for (auto _ : state) {
        // Comment bodies keyed by cStrN(NUMEX, 5) + CODRA, the same form as a PV's NUMCODRA.
        std::map<std::string, std::string> comentarios;
        {
            const int area = s.base.oComRa->nAbre();
            table::WorkArea* a = table::area(area);
            a->setOrder(0);
            for (a->goTop(); !a->eof(); a->skip())
                comentarios[dados::cStrN(static_cast<long>(a->fieldGet("NUMEX").number()), 5) +
                            a->fieldGet("CODRA").text()] = CDECRIPTO(a->fieldGet("TEXTO").text());
            s.base.oComRa->lFecha(area);
        }
        struct Reg {
            std::string crit, local, cargo, contato, texto, obs, chave;
            int pfom;
        };
        std::vector<Reg> regs;
        const int area = s.base.oPonVer->nAbre();
        table::WorkArea* a = table::area(area);
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip())
            regs.push_back(
                {a->fieldGet("CODCRIT").text(), CDECRIPTO(a->fieldGet("LOCAL").text()),
                 CDECRIPTO(a->fieldGet("CARGO").text()), CDECRIPTO(a->fieldGet("CONTATO").text()),
                 CDECRIPTO(a->fieldGet("TEXTO").text()), CDECRIPTO(a->fieldGet("OBS").text()),
                 a->fieldGet("NUMCODRA").text(), static_cast<int>(a->fieldGet("PFOM").number())});
        s.base.oPonVer->lFecha(area);
        // Mirrors the temporary index order (topic, PFOM, local, cargo, contato), but compares
        // PFOM as a number and contato without upper-casing. std::sort is not stable, so equal
        // keys may come out in any order.
        std::sort(regs.begin(), regs.end(), [](const Reg& x, const Reg& y) {
            return std::tie(x.crit, x.pfom, x.local, x.cargo, x.contato) <
                   std::tie(y.crit, y.pfom, y.local, y.cargo, y.contato);
        });
        std::vector<QPicture> pictures;
        QPainter p;
        // Starting at 3 makes the first record open the first picture.
        int sheet = 3;
        // Lays the text out in lines width cells wide and draws each one at column 1 on successive
        // grid lines starting at top. It returns the next free line. It paints through p, so it
        // must only run while p is active on a picture.
        auto wrap = [&](const std::string& text, double width, int top) {
            // Bytes are read as Latin-1, one character per byte of the deciphered text.
            QTextLayout layout(QString::fromLatin1(text.c_str()), font);
            layout.beginLayout();
            int line = top;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width * cw);
                p.drawText(QPointF(cw, line++ * ch),
                           layout.text().mid(l.textStart(), l.textLength()));
            }
            layout.endLayout();
            return line;
        };
        for (const Reg& r : regs) {
            // Every third record ends the current picture and begins a new one, since a QPainter
            // paints on one device at a time.
            if (sheet == 3) {
                if (p.isActive()) p.end();
                pictures.emplace_back();
                p.begin(&pictures.back());
                p.setFont(font);
                p.drawLine(0, static_cast<int>(3.5 * ch), kCols * cw, static_cast<int>(3.5 * ch));
                sheet = 0;
            }
            const int top = 4 + 24 * sheet++;
            p.drawRect(QRect(0, top * ch, kCols * cw, 23 * ch));
            p.drawText(QPointF(40 * cw, (top + 1) * ch), QString::fromLatin1(r.crit.c_str()));
            p.drawText(QPointF(10 * cw, (top + 4) * ch), QString::fromLatin1(r.local.c_str()));
            p.drawText(QPointF(54 * cw, (top + 4) * ch), QString::fromLatin1(r.cargo.c_str()));
            p.drawText(QPointF(107 * cw, (top + 4) * ch), QString::fromLatin1(r.contato.c_str()));
            // operator[] inserts an empty body for a key with no comment, which then draws
            // nothing.
            int line = wrap(comentarios[r.chave], 131, top + 5);
            line = wrap(r.texto, 131, line + 1);
            // The observation wraps at 119 columns, short of the 11-column box drawn from column
            // 121.
            wrap("OBS: " + r.obs, 119, line + 1);
            p.drawRect(QRect(121 * cw, (top + 20) * ch, 11 * cw, 3 * ch));
        }
        // Closes the last picture, which may hold fewer than three sheets.
        if (p.isActive()) p.end();
        // The peer draws every record with no filter: 1,000 / 3 rounds up to 334 pictures.
        pages = static_cast<int>(pictures.size());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Form9_Peer)->Unit(benchmark::kMillisecond);

} // namespace
