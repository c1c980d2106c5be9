/*
 * Tests the reading of received data files. A catalogue of hostile or damaged archives must each
 * be refused with exactly one alert, leaving the program folder unchanged. A newer data format
 * takes over the update log and is still refused. A sound file's values reach the restore dialog,
 * and a merge refuses a file from the evaluation's own creator before its routine runs. Archive
 * entries are listed without expanding them. LogRules supplies the update-log hooks; Reading
 * installs them with a counter of folder closes. dataFile builds each input by making an
 * evaluation folder, letting a callback alter it, packing it with a chosen log and deleting the
 * folder.
 */
#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/conteudo.h"
#include "exchange/leitura.h"
#include "exchange/restauracao.h"
#include "fixture.h"
#include "support/archive/archive.h"
#include "support/archive/recursos.h"
#include "support/valuetext.h"

#include <cstdlib>
#include <cstring>

namespace vorlap::test {
namespace {

// The update log's rules as the shell keeps them: the newest version known, the take-over of a
// newer received log, and whether data of a version can be read.
struct LogRules {
    // The highest log version taken over so far; it starts at 26.0, the reader's own version as
    // the message at 952 shows.
    double newest = 26.0;
    // Path of the program folder's log, overwritten whenever a newer received log is taken over.
    std::string local;

    // Parses the text up to the first CR; with no CR, find gives npos and substr takes the whole
    // text.
    static Value firstRecord(const std::string& file) {
        const std::string text = readFileBytes(file);
        return UVALOREXP(text.substr(0, text.find('\r')));
    }
    void install(ServicosIntercambio& s) {
        // Positions count from 1, as at(4) on a 4-element record shows. Example: a received
        // "{26.50,1,{-1},{-1}}" has 26.5 > 26, so newest becomes 26.5 and the whole received file
        // replaces the local log.
        s.novoLogAtz = [this](const std::string& folder) {
            const Value r = firstRecord(folder + "/Atualizacoes.def");
            if (r.size() == 4 && r.at(1).number() > newest) {
                newest = r.at(1).number();
                writeFileBytes(local, readFileBytes(folder + "/Atualizacoes.def"));
            }
        };
        // Versions up to 26.0 are always readable. Otherwise the local log is walked from the top:
        // records newer than d are skipped, the first record at or below 26 allows the read, and a
        // record with flag 1 listing the type or -1 refuses it. Example: after the take-over
        // above, d = 26.5 meets "{26.50,1,{-1},{-1}}": it is not newer than d, not ≤ 26, its flag
        // is 1 and -1 is listed, so the read is refused.
        s.podeLerDados = [this](double d, int type) {
            if (26.0 >= d) return true;
            std::string text = readFileBytes(local);
            std::size_t pos = 0;
            while (pos < text.size()) {
                const std::size_t end = text.find('\r', pos);
                const Value r = UVALOREXP(text.substr(pos, end - pos));
                if (r.size() != 4) return true;
                // Records are separated by CR LF, so the next one starts two bytes past the CR; a
                // last record without CR ends the loop.
                pos = end == std::string::npos ? text.size() : end + 2;
                if (r.at(1).number() > d) continue;
                if (r.at(1).number() <= 26.0) return true;
                if (r.at(2).number() == 1)
                    for (const Value& t : r.at(4).array())
                        if (t.number() == type || t.number() == -1) return false;
            }
            return true;
        };
    }
};

class Reading : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // The local log lives in the program folder, whose listing the hostile-file test compares.
        rules_.local = fromPath(program_ / "Atualizacoes.def");
        ServicosIntercambio s = servicos();
        rules_.install(s);
        // Counts each close of the open evaluation; the refusal tests require it to stay 0.
        s.fechaDir = [this](bool) {
            ++closes_;
            return true;
        };
        instalaServicosIntercambio(s);
        // Inputs are built in a folder of their own, so they never show in the program folder's
        // listing.
        source_ = std::make_unique<TempDir>();
    }

    // A data file of an evaluation folder made in a separate place, after `change` touched it.
    std::string dataFile(const std::string& name,
                         const std::function<void(const std::string&)>& change = {},
                         const std::string& log = kLocalLog) {
        const std::string folder = criaAvaliacao("Dados-src-" + name);
        // The change runs on the folder before packing; it may rewrite keys or damage table bytes.
        if (change) change(folder);
        // No area from criaAvaliacao or the change may still hold a table open while its files are
        // packed.
        table::closeAllAreas();
        table::selectArea(1);
        writeFileBytes(source_->path() / "Atualizacoes.def", log);
        const std::string file = fromPath(source_->path() / (name + ".bd"));
        std::vector<std::string> sources;
        for (const auto& f :
             listaArquivosAvaliacao(folder, fromPath(source_->path() / "Atualizacoes.def")))
            sources.push_back(f.origem);
        EXPECT_TRUE(CipBuildFiles(file, sources));
        // Only the archive remains, so the folder's own name cannot collide with a later call.
        std::filesystem::remove_all(folder);
        return file;
    }

    static void setKey(const std::string& folder, const std::string& key, const Value& value) {
        // Opens the folder's control table, sets the key and closes it with Fim, so the value is
        // on disk before packing.
        CTRLDBF c;
        c.Cria(folder);
        ASSERT_TRUE(c.NovoValor(key, value));
        c.Fim();
    }
    static void dropKey(const std::string& folder, const std::string& key) {
        ASSERT_TRUE(table::useTable(folder + "/CONTROLE.dbf", "DROP", true));
        table::WorkArea* a = table::currentArea();
        // dropped keeps the result of the last deletion. The EXPECT fails with the table's last
        // error when no PARAMETRO matched the key, after CR and LF are trimmed.
        bool dropped = false;
        for (a->goTop(); !a->eof(); a->skip())
            if (CTRIMCRLF(a->fieldGet(a->fieldPos("PARAMETRO")).text()) == key)
                dropped = a->deleteRecord();
        EXPECT_TRUE(dropped) << a->lastError();
        a->commit();
        table::closeArea();
    }

    // An archive of raw entries: {name, declared size, stream bytes}.
    std::string
    rawArchive(const std::string& name,
               const std::vector<std::tuple<std::string, std::uint32_t, std::string>>& entries) {
        // The lead is split into two literals so the hex escape stops after two digits instead of
        // taking the C as well; the length 4 is given explicitly.
        std::string bytes("\x02"
                          "Cip",
                          4);
        // The declared size comes from the caller and the stream length from the actual stream, so
        // an entry can claim a size its stream cannot give; the name length is cut to 8 bits.
        for (const auto& [entry, size, stream] : entries) {
            CipEntryHeader h;
            h.size = size;
            h.streamLength = static_cast<std::uint32_t>(stream.size());
            h.nameLength = static_cast<std::uint8_t>(entry.size());
            std::uint8_t raw[kCipEntryHeaderSize];
            h.encode(raw);
            bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
            bytes += entry;
            bytes += stream;
        }
        const auto file = source_->path() / name;
        writeFileBytes(file, bytes);
        return fromPath(file);
    }

    // Reads the file for a restore; the restore dialog, if reached, goes on with the way it
    // preselects.
    void restore(const std::string& file) {
        // The dialog hook counts each restore dialog and keeps the way it preselects; it is
        // removed after the single read.
        defineDialogoRestauracao([this](const ValoresArquivo&, const OpcoesRestauracao& o) {
            ++restoreDialogs_;
            return EscolhaRestauracao{o.formaInicial, 0};
        });
        escolheArquivos({file});
        LEDISCO(1000, 1);
        defineDialogoRestauracao({});
    }

    LogRules rules_;
    std::unique_ptr<TempDir> source_;
    int restoreDialogs_ = 0;
    int closes_ = 0;
};

// The alert for damaged data; several cases append a line naming the damaged or missing tables to
// it.
const std::string kDamaged =
    "Os dados do arquivo fornecido estão inconsistentes, não é possível recuperá-los."_w;

// The alert for a file without the expected data names the file's full path.
std::string notExpected(const std::string& file) {
    return "O arquivo " + file +
           " não contém os dados esperados. Ele não parece ter sido gerado pelo Vorlane KEV 2023."_w;
}

// Each refused file: its one warning, the file dialog again, nothing changed in the program
// folder (the temporary folder gone, the local log untouched, the open evaluation neither
// closed nor touched).
TEST_F(Reading, HostileFilesAreRefusedWithTheirMessageAndLeaveNothing) {
    // An evaluation is open during the test, so the test can show that no refusal closes or
    // changes it.
    criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    table::selectArea(1);
    const std::string anotherYear =
        "O arquivo fornecido foi gerado por um Vorlane KEV 2023 de outro ano.\rOs dados nele contidos não podem ser utilizados."_w;
    struct Case {
        std::string file;
        std::string message;
    };
    std::vector<Case> cases;
    // Each of these names comes after a valid CONTROLE entry: a parent escape, an absolute path, a
    // drive path, a backslash, an empty name and "..", each refused as damaged.
    for (const std::string& name :
         {std::string("../x.DBF"), std::string("/abs"), std::string("C:\\x"), std::string("a\\b"),
          std::string(""), std::string("..")})
        cases.push_back({rawArchive("name" + std::to_string(cases.size()) + ".bd",
                                    {{"CONTROLE.DBF", 3, "abc"}, {name, 3, "abc"}}),
                         kDamaged});
    // Two names differing only in case are refused as damaged.
    cases.push_back(
        {rawArchive("dup.bd", {{"EXAM.DBF", 3, "abc"}, {"exam.dbf", 3, "abc"}}), kDamaged});
    // A declared size of 0xFFFFFFFF over a 3-byte stream leaves the message empty; the loop below
    // accepts any of three alerts for it.
    cases.push_back({rawArchive("huge.bd", {{"CONTROLE.DBF", 0xFFFFFFFFu, "abc"}}), {}});
    // Builds a change that stores the given value as the folder's IDCAND.
    auto id = [](const Value& v) { return [v](const std::string& f) { setKey(f, "IDCAND", v); }; };
    // Each of these ids, passed through CCRIPTO, makes the file refused as not holding the
    // expected data.
    for (const char* bad : {"../../etc", "12ab", "123456", ""}) {
        const std::string file =
            dataFile(std::string("id") + std::to_string(cases.size()), id(CCRIPTO(bad)));
        cases.push_back({file, notExpected(file)});
    }
    {
        const std::string file =
            dataFile("idabsent", [](const std::string& f) { dropKey(f, "IDCAND"); });
        cases.push_back({file, notExpected(file)});
    }
    // Each key is set to one value at a time, in its own file, and each is refused as not
    // expected; the last value is text rather than a number.
    for (const auto& kv : std::vector<std::pair<std::string, Value>>{{"NUMEX", 0},
                                                                     {"NUMEX", 100000},
                                                                     {"TIPOAVAL", 0},
                                                                     {"TIPOAVAL", 4009},
                                                                     {"NUMEX", "7"}}) {
        const std::string& key = kv.first;
        const Value& value = kv.second;
        const std::string file =
            dataFile(key + std::to_string(cases.size()),
                     [&key, &value](const std::string& f) { setKey(f, key, value); });
        cases.push_back({file, notExpected(file)});
    }
    // An update log too long to be one.
    cases.push_back({dataFile("biglog", {}, std::string(70 * 1024, ' ')), kDamaged});
    // A version of 0 has its own alert, while 25 and 27 both get the other-year alert.
    cases.push_back(
        {dataFile("v0", [](const std::string& f) { setKey(f, "VERSAO", 0); }),
         "A versão do Vorlane KEV 2023 que gerou o arquivo fornecido não pôde ser determinada.\rOs dados nele contidos não podem ser utilizados."_w});
    cases.push_back(
        {dataFile("v25", [](const std::string& f) { setKey(f, "VERSAO", 25.0); }), anotherYear});
    cases.push_back(
        {dataFile("v27", [](const std::string& f) { setKey(f, "VERSAO", 27.0); }), anotherYear});
    {
        // A count of records past the file's end.
        const std::string file = dataFile("count", [](const std::string& f) {
            std::string bytes = readFileBytes(f + "/CONTROLE.dbf");
            // Byte 4 is the low byte of the dBase record count, so 0x40 raises the count past the
            // records the file holds.
            bytes[4] = static_cast<char>(0x40);
            writeFileBytes(f + "/CONTROLE.dbf", bytes);
        });
        cases.push_back({file, kDamaged + "\rTabelas danificadas: CONTROLE"});
    }
    {
        // The examiners' table with a descriptor area past its header: named as any other.
        const std::string file = dataFile("examdesc", [](const std::string& f) {
            for (const auto& e : std::filesystem::directory_iterator(f)) {
                if (CMAIUSCULAS(e.path().filename().string()) != "EXAM.DBF") continue;
                std::string bytes = readFileBytes(e.path().string());
                // Bytes 8–9 hold the dBase header length, little-endian; 0x41 0x00 sets it to 65.
                bytes.replace(8, 2, std::string("\x41\x00", 2));
                writeFileBytes(e.path().string(), bytes);
            }
        });
        cases.push_back({file, kDamaged + "\rTabelas danificadas: EXAM"});
    }
    {
        // A table of the evaluation damaged in one way each: refused, naming the table.
        auto patch = [](const std::string& file, std::size_t at, const std::string& with) {
            std::string bytes = readFileBytes(file);
            bytes.replace(at, with.size(), with);
            writeFileBytes(file, bytes);
        };
        // Finds the memo file whatever its case; it returns an empty path when there is none.
        auto memo = [](const std::string& folder) {
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (CMAIUSCULAS(e.path().filename().string()) == "COMREX.DBT")
                    return e.path().string();
            return std::string();
        };
        // COMREX: header of 32 + 3 descriptors + terminator; TEXTO the last 10 of a 26-byte record.
        const std::size_t firstMemo = 32 + 3 * 32 + 1 + 1 + 5 + 10;
        const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> damages =
            {
                {"nomemo", [&](const std::string& f) { std::filesystem::remove(memo(f)); }},
                {"memopast",
                 [&](const std::string& f) { patch(f + "/COMREX.DBF", firstMemo, "      9999"); }},
                {"memocut",
                 [&](const std::string& f) {
                     const std::string bytes = readFileBytes(memo(f));
                     // Drops the last 600 bytes of the memo file.
                     writeFileBytes(memo(f), bytes.substr(0, bytes.size() - 600));
                 }},
                {"descpast",
                 [&](const std::string& f) {
                     patch(f + "/COMREX.DBF", 8, std::string("\x41\x00", 2));
                 }},
                {"width0",
                 [&](const std::string& f) {
                     // Zeroes the length byte (offset 16) of the first field descriptor, which
                     // starts at 32.
                     patch(f + "/COMREX.DBF", 32 + 16, std::string(1, '\0'));
                 }},
            };
        for (const auto& [name, damage] : damages)
            cases.push_back({dataFile(name, damage), kDamaged + "\rTabelas danificadas: COMREX"});
    }
    {
        // Not an evaluation, with a newer log: not taken over.
        const std::string folder = fromPath(source_->path() / "other");
        std::filesystem::create_directories(folder);
        writeFileBytes(folder + "/x.DBF", "x");
        writeFileBytes(folder + "/Atualizacoes.def", "{27.00,4,{-1},{-1}}\r\n");
        const std::string file = fromPath(source_->path() / "other.bd");
        ASSERT_TRUE(CipBuildFiles(file, {folder + "/x.DBF", folder + "/Atualizacoes.def"}));
        cases.push_back({file, notExpected(file)});
    }
    {
        // A file that is no archive at all.
        const std::string file = fromPath(source_->path() / "plain.bd");
        writeFileBytes(file, "not an archive");
        cases.push_back(
            {file,
             "O arquivo fornecido não foi gerado pelo Vorlane KEV 2023 ou está corrompido."_w});
    }
    // Cut short at ten places: inside an entry the archive reads past its end; just after the
    // control and examiners tables the log is missing.
    {
        // A whole, sound file of the fixture's evaluation, whose cuts are made below.
        const std::string whole = dataFile("whole");
        const std::string bytes = readFileBytes(whole);
        std::vector<CipEntryInfo> entries;
        ASSERT_EQ(CipListEntries(whole, entries), kCipOk);
        // afterExam is the byte just past the EXAM.DBF entry: its offset plus header, name and
        // stream lengths.
        std::size_t afterExam = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == "EXAM.DBF")
                afterExam = entries[i].offset + kCipEntryHeaderSize + entries[i].name.size() +
                            entries[i].streamLength;
        ASSERT_GT(afterExam, 0u);
        const std::string readError = "Ocorreu um erro durante a leitura do arquivo fornecido."_w;
        // The cuts land inside the lead, inside headers, inside streams and one or 40 bytes from
        // the end. Each yields the read-error alert, because the stream ends inside an entry.
        std::vector<std::size_t> cuts{5,
                                      20,
                                      30,
                                      entries[1].offset + 10,
                                      entries[2].offset + 26,
                                      afterExam - 1,
                                      afterExam + 3,
                                      bytes.size() - 1,
                                      bytes.size() - 40,
                                      entries.back().offset + 1};
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const auto file = source_->path() / ("cut" + std::to_string(i) + ".bd");
            writeFileBytes(file, bytes.substr(0, cuts[i]));
            cases.push_back({fromPath(file), readError});
        }
        const auto file = source_->path() / "cutexam.bd";
        // Cut exactly after the EXAM entry, every entry read is whole, but the log entry is
        // missing.
        writeFileBytes(file, bytes.substr(0, afterExam));
        cases.push_back({fromPath(file), kDamaged + "\rTabelas ausentes: Atualizacoes.def"});
    }
    // The fuzz target's corpus is written from these cases on request.
    if (const char* corpus = std::getenv("VORLAP_EXCHANGE_CORPUS"))
        for (std::size_t i = 0; i < cases.size(); ++i)
            std::filesystem::copy_file(cases[i].file,
                                       std::filesystem::path(corpus) / ("case" + std::to_string(i)),
                                       std::filesystem::copy_options::overwrite_existing);
    // The program folder's listing must be the same after every refused case.
    const auto before = listing(program_.path());
    for (const Case& c : cases) {
        messages_.clear();
        // The fixture's file-dialog counter is reset per case; 2 means the first choice plus the
        // dialog shown again after the refusal.
        dialogs_ = 0;
        restore(c.file);
        const auto alerts = shown(Mensagem::Tipo::Alerta);
        ASSERT_EQ(alerts.size(), 1u) << c.file;
        if (!c.message.empty()) {
            EXPECT_EQ(alerts[0], c.message) << c.file;
        } else {
            // A declared size that no file system would hold: the stream ends first.
            EXPECT_TRUE(alerts[0] == kDamaged ||
                        alerts[0] == "Ocorreu um erro durante a leitura do arquivo fornecido."_w ||
                        alerts[0].find("Ocorreu um erro durante a gravação"_w) == 0)
                << alerts[0];
        }
        EXPECT_EQ(dialogs_, 2) << c.file;
        // restoreDialogs_ and closes_ are not reset, so a single case reaching the restore or
        // closing the evaluation fails every later check too.
        EXPECT_EQ(restoreDialogs_, 0) << c.file;
        EXPECT_EQ(closes_, 0) << c.file;
        EXPECT_EQ(listing(program_.path()), before) << c.file;
    }
}

TEST_F(Reading, ANewerDataFormatTakesOverTheLogAndIsRefused) {
    const std::string file = dataFile(
        "v2650", [](const std::string& f) { setKey(f, "VERSAO", 26.5); },
        "{26.50,1,{-1},{-1}}\r\n");
    restore(file);
    const auto alerts = shown(Mensagem::Tipo::Alerta);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              "O arquivo fornecido foi gerado pela versão 26.50 do Vorlane KEV 2023. Esta versão "
              "(26.00) não conseguirá ler corretamente os dados contidos no arquivo. Atualize sua "
              "versão do Vorlane KEV 2023 para poder prosseguir."_w);
    // The received log replaced the local one even though the read itself is refused.
    EXPECT_EQ(readFileBytes(program_ / "Atualizacoes.def"), "{26.50,1,{-1},{-1}}\r\n");
    // The temporary unpacking folder is gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(program_ / "Temp-001"));
}

TEST_F(Reading, ASoundFileReachesTheRestoreWithItsValues) {
    const std::string file = dataFile("sound");
    if (const char* corpus = std::getenv("VORLAP_EXCHANGE_CORPUS"))
        std::filesystem::copy_file(file, std::filesystem::path(corpus) / "sound",
                                   std::filesystem::copy_options::overwrite_existing);
    ValoresArquivo seen;
    // The dialog records the values and reports no original for this file; its default choice ends
    // the read without an alert.
    defineDialogoRestauracao([&](const ValoresArquivo& v, const OpcoesRestauracao& o) {
        seen = v;
        EXPECT_FALSE(o.temOriginal);
        return EscolhaRestauracao{};
    });
    escolheArquivos({file});
    LEDISCO(1000, 1);
    defineDialogoRestauracao({});
    EXPECT_EQ(seen.idCand, "12345");
    EXPECT_EQ(seen.nomeCand, "Candidata Ação"_w);
    EXPECT_EQ(seen.remetente, 7);
    EXPECT_EQ(seen.tipoAval, 4001);
    EXPECT_EQ(seen.versao, 26.0);
    // The creation time stamp is 14 characters long.
    EXPECT_EQ(seen.dhCria.size(), 14u);
    EXPECT_TRUE(shown(Mensagem::Tipo::Alerta).empty());
    EXPECT_FALSE(std::filesystem::exists(program_ / "Temp-001"));
}

TEST_F(Reading, AMergeFileOfTheEvaluationsOwnCreatorIsRefusedBeforeItsRoutine) {
    const std::string open = criaAvaliacao("Dados-12345-001");
    table::closeAllAreas();
    // A base opened on the evaluation, with parameters for type 4001, lets the merge purpose
    // (1010) compare the file's sender with the evaluation's creator.
    BASEVORLANE base;
    base.Cria();
    base.oCtrl = std::make_unique<CTRLDBF>();
    base.oCtrl->Cria(open);
    OBASESIS = &base;
    OPARMSIS = std::make_unique<PARMSISTEMA>();
    OPARMSIS->nTipoAval = 4001;
    OPARMSIS->cNomeEX = "Examinador";
    int routines = 0;
    ServicosIntercambio s = servicosIntercambio();
    // The read routine counts each call and expects sender 8, the only sender the files below that
    // reach it carry.
    s.rotinaLeitura = [&](const LeituraRecebida& r) {
        ++routines;
        EXPECT_EQ(r.remetente, 8);
        return true;
    };
    instalaServicosIntercambio(s);
    // This file keeps the fixture's sender, which is the creator of the open evaluation, so it is
    // refused before the routine.
    escolheArquivos({dataFile("own")});
    LEDISCO(1010, 1);
    ASSERT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta)[0],
              "Os dados do arquivo pertencem ao Examinador que criou esta avaliação."_w);
    EXPECT_EQ(routines, 0);
    // Another examiner's file reaches the routine; without it, the entry is not available.
    escolheArquivos({dataFile("other", [](const std::string& f) { setKey(f, "NUMEX", 8); })});
    LEDISCO(1010, 1);
    EXPECT_EQ(routines, 1);
    // Without a read routine installed, the merge entry reports that it is not available.
    s.rotinaLeitura = {};
    instalaServicosIntercambio(s);
    messages_.clear();
    escolheArquivos({dataFile("other2", [](const std::string& f) { setKey(f, "NUMEX", 8); })});
    LEDISCO(1010, 1);
    ASSERT_EQ(shown(Mensagem::Tipo::Informacao).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Informacao)[0], "Esta função ainda não está disponível."_w);
    // The globals are reset so later tests find no base and no parameters.
    base.Fim();
    OBASESIS = nullptr;
    OPARMSIS.reset();
    EXPECT_FALSE(std::filesystem::exists(program_ / "Temp-001"));
}

TEST_F(Reading, ArchiveEntriesAreListedWithoutExpanding) {
    std::vector<CipEntryInfo> entries;
    // The declared sizes 10 and 20 exceed their 3- and 2-byte streams; listing reports them
    // without expanding anything.
    const std::string file = rawArchive("list.bd", {{"A.DBF", 10, "abc"}, {"B.DBT", 20, "de"}});
    ASSERT_EQ(CipListEntries(file, entries), kCipOk);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "B.DBT");
    EXPECT_EQ(entries[1].size, 20u);
    // The second entry's offset is the 4-byte lead plus the first header, the 5-byte name "A.DBF"
    // and its 3-byte stream.
    EXPECT_EQ(entries[1].offset, 4u + kCipEntryHeaderSize + 5 + 3);
    std::string bytes = readFileBytes(file);
    writeFileBytes(file, bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(CipListEntries(file, entries), kCipReadFailed);
    // Cut one byte short, the listing fails with a read error yet keeps the first entry, which it
    // read whole.
    EXPECT_EQ(entries.size(), 1u);
    // bytes still holds the full file; zeroing the first header byte of the first entry makes the
    // listing report damage instead.
    bytes[4] = 0;
    writeFileBytes(file, bytes);
    EXPECT_EQ(CipListEntries(file, entries), kCipDamaged);
}

} // namespace
} // namespace vorlap::test
