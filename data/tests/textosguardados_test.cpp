// The texts kept at the end of a session on the disk: each file enciphered as a whole, never
// the plain text, and read back deciphered; a file of the name's pattern in plain text is no
// kept text.

#include "data/base/registro.h"
#include "data/base/textosguardados.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/testsupport.h"

#include <filesystem>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

class TextosGuardados : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        CDIRDADOS = folder();
        NEXSIS = 7;
    }
    void TearDown() override {
        CDIRDADOS.clear();
        NEXSIS = 0;
        DataTest::TearDown();
    }
    // The kept files of the folder.
    std::vector<fs::path> arquivos() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().extension() == ".txg") out.push_back(e.path());
        return out;
    }
};

const std::string kOrigem = "Comentários individuais - item 1.1"_w;
const std::string kTexto = "A organização avalia seus riscos.\r\nSegunda linha."_w;
// The line a kept file of an earlier build held between the origin and the text (read, and
// passed over).
const std::string kNota = "O registro estava em uso."_w;

std::string conteudo(const std::string& nota = {}) {
    return "VORLAP-GUARDADO\r\n7\r\n" + kOrigem + "\r\n" + nota + "\r\n" + kTexto;
}

// What the disk holds is the whole file enciphered: neither the text, nor its origin, nor the
// file's mark can be read in it.
TEST_F(TextosGuardados, TheFileOnTheDiskIsEnciphered) {
    ASSERT_TRUE(LGUARDATEXTO(kOrigem, kTexto));
    const std::vector<fs::path> files = arquivos();
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = readFileBytes(files[0]);
    for (const std::string& plain :
         {std::string("VORLAP-GUARDADO"), kOrigem, std::string("A organiza")})
        EXPECT_EQ(bytes.find(plain), std::string::npos) << plain;
    EXPECT_EQ(bytes, CCRIPTO(conteudo()));
    // Read back, deciphered.
    const std::vector<TextoGuardado> kept = aTextosGuardados(folder(), 7);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].cTexto, kTexto);
    EXPECT_EQ(kept[0].cOrigem, kOrigem);
}

// A file of the pattern (here as an earlier build wrote it, with a note line) is read
// deciphered: an enciphered one is a kept text, one in plain text is not.
TEST_F(TextosGuardados, AFileIsReadDeciphered) {
    const struct {
        const char* caso;
        bool cifrado;
        bool lido;
    } casos[] = {{"enciphered", true, true}, {"plain", false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const fs::path& f : arquivos())
            fs::remove(f);
        const fs::path f = dir_.path() / "Guardado-20260101120000-1-1.txg";
        ASSERT_TRUE(writeFileBytes(f, c.cifrado ? CCRIPTO(conteudo(kNota)) : conteudo(kNota)));
        const std::vector<TextoGuardado> kept = aTextosGuardados(folder(), 7);
        ASSERT_EQ(kept.size(), c.lido ? 1u : 0u);
        if (c.lido) {
            EXPECT_EQ(kept[0].cTexto, kTexto);
            EXPECT_EQ(kept[0].cOrigem, kOrigem);
        }
    }
}

} // namespace
} // namespace vorlap::test
