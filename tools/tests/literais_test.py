#!/usr/bin/env python3
"""The literal check reads literals as the compiler does: comments and character literals are not
literals, adjacent pieces are one literal that a `_w` on any piece converts, raw strings and
prefixed literals are read whole, and a literal is named by what holds it."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import literais  # noqa: E402


def achados(fonte):
    """The unconverted non-ASCII literals of a source: (line, text, holders)."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", encoding="utf-8", delete=False) as f:
        f.write(fonte)
    try:
        return [(l.linha, l.texto.decode("utf-8"), [n for n in l.nomes if n])
                for l in literais.sem_conversao(f.name)]
    finally:
        os.unlink(f.name)


class Literais(unittest.TestCase):
    def test_a_plain_literal_with_an_accent_is_found(self):
        self.assertEqual(achados('void f() { g("ação"); }\n'), [(1, "ação", ["f", "g"])])

    def test_the_conversion_on_any_piece_converts_the_whole(self):
        fonte = ('auto a = "uma "\n    "ação"_w;\n'
                 'auto b = "ação "_w "e mais";\n'
                 'auto c = "ação " /* entre */ "sem" // fim\n    "_w";\n')
        self.assertEqual(achados(fonte), [(4, "ação sem_w", [])])

    def test_pieces_apart_are_two_literals(self):
        self.assertEqual(achados('auto a{"x"_w + "ção"};\n'), [(1, "ção", ["a"])])

    def test_comments_and_character_literals_are_not_literals(self):
        fonte = ('// "ação" in a comment\n'
                 '/* "ação"\n  and "mais" */\n'
                 "char c = '\"'; int n = 1'000; auto s = \"a\";\n"
                 "auto t = '\\''; auto u = \"é\"_w;\n")
        self.assertEqual(achados(fonte), [])

    def test_raw_and_prefixed_literals(self):
        fonte = ('auto r = R"x(ação ")" )x";\n'
                 'auto q = u"ação"; auto w = L"ação"; auto v = u8R"(é)";\n'
                 'auto p = R"(é)"_w;\n')
        self.assertEqual(achados(fonte), [(1, 'ação ")" ', [])])

    def test_an_argument_of_the_conversion_itself_is_converted(self):
        self.assertEqual(achados('auto a = fromUtf8("ação");\n'), [])
        self.assertEqual(achados('auto a = fromUtf8(std::string("ação"));\n'),
                         [(1, "ação", ["fromUtf8", "string"])])

    def test_holders_name_tables_and_functions(self):
        fonte = ('namespace {\n'
                 'const char* const kTabela[][2] = {{"a", "é"}};\n'
                 'std::string f(int x) const {\n'
                 '    static const std::vector<E> m{{"ó", 1}};\n'
                 '    return h(x, "ú");\n'
                 '}\n'
                 '}\n')
        self.assertEqual(achados(fonte), [(2, "é", ["namespace", "kTabela"]),
                                          (4, "ó", ["namespace", "f", "m"]),
                                          (5, "ú", ["namespace", "f", "h"])])

    def test_the_product_holds_none_and_every_exception_is_used(self):
        self.assertEqual(literais.main([]), 0)


if __name__ == "__main__":
    unittest.main()
