#!/usr/bin/env python3
"""Non-ASCII string literals of the product code that skip the conversion to Windows-1252.

Every text of the program is Windows-1252 bytes; a source file is UTF-8, so a literal that holds
an accent becomes a text only through "..."_w (support/text1252.h). One written plainly keeps its
UTF-8 bytes, and the user sees "Ã¡" where "á" belongs. This check reads the C++ sources of the
product (tests, test helpers and benchmarks left out: they write UTF-8 on purpose, for files,
for Qt strings and for keys typed into widgets) and lists every such literal.

Literals are read as the compiler reads them: comments and character literals are skipped, raw
strings are read whole, and adjacent literals form one literal, which a `_w` on any of its pieces
converts whole. A literal with an encoding prefix (u8, u, U, L) is not a byte text of the
program and is left alone.

Literals converted where they are used, and not where they are written, are named below with
the reason; each one must still be in its file (a name that matches nothing fails too), so the
list never keeps a stale entry.

  tools/literais.py            checks the files git knows of (./test runs this)
  tools/literais.py FILE...    checks the files named (all of them as product code)
"""

import os
import subprocess
import sys

# Folders of the product; each one's tests/ sub-folders are left out.
PASTAS = ("support", "platform", "toolkit", "data", "shell", "scoring", "editors", "reports",
          "exchange", "tenpak", "programa")
EXTENSOES = (".cpp", ".h", ".hpp", ".cc", ".cxx", ".hh")

# Literals converted where they are used: (file, the function or table that holds them, why).
# Each holds literals written in UTF-8 on purpose; a `_w` on them would convert them twice.
EXCECOES = [
    ("data/examinadores/ponitemdbf.cpp", "stageTitles",
     "the stages' column titles, converted by fromUtf8 where the columns are declared"),
    ("data/examinadores/ponitemdlg.cpp", "names",
     "the score dialog's titles, converted by fromUtf8 where the title is made"),
    ("reports/form3r.cpp", "cab",
     "the statistics' column headings, converted by fromUtf8 where they are drawn"),
    ("reports/formularios.cpp", "linhas",
     "the table of forms: each title converted by fromUtf8 where the form's row is made"),
    ("scoring/catalogo.cpp", "kCatalogo",
     "the factor catalogue, a constant table whose names `texto` converts when answered"),
    ("scoring/catalogo.cpp", "texto", "the conversion of the catalogue's names itself"),
    ("scoring/estatro.cpp", "estatisticas",
     "the statistics' labels, converted by fromUtf8 when one is answered"),
    ("scoring/pqa.cpp", "enfoque", "the level texts, composed whole and then converted by "
     "fromUtf8 where the table of texts is built (tabela)"),
    ("scoring/pqa.cpp", "aplicacao", "as enfoque"),
    ("scoring/pqa.cpp", "aprendizado", "as enfoque"),
    ("scoring/pqa.cpp", "integracao", "as enfoque"),
    ("scoring/pqa.cpp", "relevancia", "as enfoque"),
    ("scoring/pqa.cpp", "melhoria", "as enfoque"),
    ("scoring/pqa.cpp", "nivelAtual", "as enfoque"),
    ("scoring/pqa.cpp", "conjuntos",
     "the macro-factors' names, converted by fromUtf8 where a warning names one"),
    ("shell/ambiente.cpp", "kOpcoes",
     "the options' check boxes, their caption and message converted by fromUtf8 where the boxes "
     "are made"),
    ("shell/ambiente.cpp", "kMensagens",
     "the margins' messages, converted by fromUtf8 where the fields are made"),
    ("shell/vorstamp.cpp", "main",
     "the build's stamping tool: its messages go to the terminal, which reads UTF-8"),
]


class Literal:
    def __init__(self, linha, nomes):
        self.linha = linha
        self.texto = b""
        self.convertido = False
        self.prefixado = False
        # The names of what holds it, outermost first: namespaces, functions, tables and the
        # calls it is an argument of.
        self.nomes = nomes


PREFIXOS = ("u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR")
DEPOIS_DO_PARENTESE = ("const", "override", "noexcept", "final", "mutable")


def tokens(fonte):
    """(kind, text, line, suffix, prefix) of a C++ source: kinds "id", "num", "str", "chr",
    and a punctuation character as its own kind. Comments are left out."""
    i, n, linha = 0, len(fonte), 1
    while i < n:
        c = fonte[i]
        if c == "\n":
            linha += 1
            i += 1
            continue
        if c in " \t\r\f\v\\":
            i += 1
            continue
        if fonte.startswith("//", i):
            fim = fonte.find("\n", i)
            i = n if fim < 0 else fim
            continue
        if fonte.startswith("/*", i):
            fim = fonte.find("*/", i + 2)
            fim = n if fim < 0 else fim + 2
            linha += fonte.count("\n", i, fim)
            i = fim
            continue
        j, prefixo = i, ""
        if c.isalpha() or c == "_":
            while j < n and (fonte[j].isalnum() or fonte[j] == "_"):
                j += 1
            palavra = fonte[i:j]
            if j < n and fonte[j] in "\"'" and palavra in PREFIXOS:
                prefixo = palavra
            else:
                yield ("id", palavra, linha, "", "")
                i = j
                continue
        elif c.isdigit() or (c == "." and i + 1 < n and fonte[i + 1].isdigit()):
            # A number, digit separators and exponents included.
            j = i + 1
            while j < n:
                if fonte[j].isalnum() or fonte[j] in "_.'":
                    j += 1
                elif fonte[j] in "+-" and fonte[j - 1] in "eEpP":
                    j += 1
                else:
                    break
            yield ("num", fonte[i:j], linha, "", "")
            i = j
            continue
        if fonte[j] == "'":
            k = j + 1
            while k < n and fonte[k] != "'" and fonte[k] != "\n":
                k += 2 if fonte[k] == "\\" else 1
            yield ("chr", fonte[j + 1:k], linha, "", prefixo)
            i = k + 1
            continue
        if fonte[j] == '"':
            if prefixo.endswith("R"):
                abre = fonte.find("(", j + 1)
                delimitador = fonte[j + 1:abre]
                fecha = fonte.find(")" + delimitador + '"', abre)
                corpo = fonte[abre + 1:fecha]
                k = fecha + len(delimitador) + 2
            else:
                k = j + 1
                while k < n and fonte[k] != '"':
                    k += 2 if fonte[k] == "\\" else 1
                corpo = fonte[j + 1:k]
                k += 1
            fim = k
            while fim < n and (fonte[fim].isalnum() or fonte[fim] == "_"):
                fim += 1
            yield ("str", corpo, linha, fonte[k:fim], prefixo)
            linha += fonte.count("\n", j, k)
            i = fim
            continue
        yield (c, c, linha, "", "")
        i += 1


def nome_da_chave(anteriores):
    """The name a "{" opens, from the tokens before it: a function's or a control statement's
    (before its parameters), a table's (before "=" and its sizes, or right before), a
    namespace's or a class's; "" otherwise."""
    k = len(anteriores) - 1
    while k >= 0 and anteriores[k][0] == "id" and anteriores[k][1] in DEPOIS_DO_PARENTESE:
        k -= 1
    if k < 0:
        return ""
    tipo = anteriores[k][0]
    if tipo == "id":
        return anteriores[k][1]
    if tipo == ")":
        return anteriores[k][4]
    if tipo == "=":
        k -= 1
        while k >= 0 and anteriores[k][0] == "]":
            profundidade = 0
            while k >= 0:
                if anteriores[k][0] == "]":
                    profundidade += 1
                elif anteriores[k][0] == "[":
                    profundidade -= 1
                    if profundidade == 0:
                        break
                k -= 1
            k -= 1
        if k >= 0 and anteriores[k][0] == "id":
            return anteriores[k][1]
    return ""


def literais(fonte):
    """The string literals of a C++ source (str), adjacent ones joined."""
    out = []
    pilha = []  # the open brackets: (character, name)
    anteriores = []  # the tokens so far; a ")" carries the name its "(" opened
    ultimo = None  # the literal the previous token belongs to
    for t in tokens(fonte):
        tipo = t[0]
        if tipo == "str":
            if ultimo is None:
                ultimo = Literal(t[2], [nome for _, nome in pilha])
                out.append(ultimo)
            ultimo.texto += t[1].encode("utf-8")
            ultimo.convertido |= t[3] == "_w"
            ultimo.prefixado |= t[4].rstrip("R") != ""
            anteriores.append(t)
            continue
        ultimo = None
        if tipo == "(":
            anterior = anteriores[-1] if anteriores else None
            pilha.append(("(", anterior[1] if anterior and anterior[0] == "id" else ""))
        elif tipo == "{":
            pilha.append(("{", nome_da_chave(anteriores)))
        elif tipo == "[":
            pilha.append(("[", ""))
        elif tipo in ")}]":
            nome = pilha.pop()[1] if pilha else ""
            if tipo == ")":
                t = (")", ")", t[2], "", nome)
        anteriores.append(t)
    return out


def sem_conversao(caminho):
    """The file's non-ASCII literals that skip the conversion: neither a `_w` on a piece nor an
    argument of fromUtf8 itself."""
    with open(caminho, encoding="utf-8") as f:
        fonte = f.read()
    return [l for l in literais(fonte)
            if not l.prefixado and not l.convertido and any(b >= 0x80 for b in l.texto) and
            not (l.nomes and l.nomes[-1] == "fromUtf8")]


def arquivos_do_produto():
    nomes = subprocess.run(["git", "ls-files", "--"] + [p + "/" for p in PASTAS],
                           check=True, capture_output=True, text=True).stdout.split("\n")
    return sorted(n for n in nomes if n.endswith(EXTENSOES) and "/tests/" not in "/" + n)


def main(args):
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if args:
        arquivos = [os.path.relpath(os.path.abspath(a), raiz) for a in args]
    else:
        os.chdir(raiz)
        arquivos = arquivos_do_produto()
    erros = []
    usadas = set()
    for nome in arquivos:
        permitidos = [n for arquivo, n, _ in EXCECOES if arquivo == nome]
        for l in sem_conversao(os.path.join(raiz, nome)):
            onde = [n for n in l.nomes if n in permitidos]
            if onde:
                usadas.add((nome, onde[-1]))
                continue
            erros.append('%s:%d: "%s" holds non-ASCII characters and does not go through _w'
                         % (nome, l.linha, l.texto.decode("utf-8", "replace")))
    if not args:
        for nome, n, _ in EXCECOES:
            if (nome, n) not in usadas:
                erros.append("%s: the exception %s holds no unconverted literal" % (nome, n))
    for e in erros:
        print(e, file=sys.stderr)
    if erros:
        print("Literals out of the conversion (tools/literais.py): write them as \"...\"_w.",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
