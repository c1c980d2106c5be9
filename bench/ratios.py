#!/usr/bin/env python3
"""The ratio table of the benchmarks: every benchmark program of a Release tree run with
repetitions, each case paired with its peers, and one row per pair with the medians of real
time (ours, peer, ratio ours / peer) and of CPU time. Cases without a peer are listed apart.

The naming rule: a peer is named after its case with a suffix, `<case>_<anything>`
(BM_Form1 and BM_Form1_Peer, BM_SINCPVS_2000 and BM_SINCPVS_2000_sqlite), where `<case>` is a
benchmark of the same program. The pairs named before the rule are listed in PARES below. With
arguments, a case's run pairs with the peer's run of the same arguments, else with every run
of the peer.

    bench/ratios.py [BENCH_DIR] [--filter REGEX] [--reps N]

BENCH_DIR defaults to build/release/bench. --filter runs only the cases whose names match
REGEX (a search, as Python's re), with their partners; --reps sets the repetitions (5).
Exits 1 when a program fails or a benchmark reports an error, after printing everything.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

# The pairs named before the rule: case -> its peers, within the same program. A key may name
# one run of a case with arguments ("BM_EngineAppend/exclusive:1").
PARES = {
    # bench_archive
    "BM_CipCompress": ["BM_ZlibCompress"],
    "BM_CipExpand": ["BM_ZlibExpand"],
    # bench_avaliacoes
    "BM_AbreFechaAvaliacao": ["BM_MotorAbreFechaTabelas"],
    "BM_ScanAvaliacoes": ["BM_MotorListaELeControles"],
    # bench_browser
    "BM_BrowserPageDown": ["BM_PeerTableViewPageDown"],
    "BM_BrowserSearchNoMatch": ["BM_PeerRawEngineSearch"],
    # bench_cells
    "BM_CelulaConteudo": ["BM_QtCombosEPlainText"],
    # bench_comentarios
    "BM_Comentario_lValidaGrava": ["BM_Comentario_RawEngine"],
    # bench_data
    "BM_ObjectOpenAndReadSetting": ["BM_EngineOpenAndReadSetting"],
    "BM_ObjectReadSetting": ["BM_EngineReadSetting"],
    "BM_ObjectRebuildByCopy": ["BM_EngineRebuildByCopy"],
    # bench_depuration
    "BM_CopiaParaRA": ["BM_AnexosDiretos"],
    "BM_DepuracaoAbre": ["BM_PlainTextEditSetPlainText"],
    # bench_dialogs
    "BM_WrapToolkit": ["BM_WrapQTextLayout"],
    # bench_drawing
    "BM_PlayPage": ["BM_QPainterPage"],
    # bench_editors
    "BM_EditorAbre": ["BM_PlainTextEditSetPlainText"],
    "BM_EditorTecla": ["BM_PlainTextEditInsert"],
    # bench_expr
    "BM_KeyCompiled": ["BM_KeyHandWritten"],
    "BM_LongKeyCompiled": ["BM_LongKeyHandWritten"],
    "BM_ConditionCompiled": ["BM_ConditionHandWritten"],
    # bench_integridade
    "BM_IntegCont": ["BM_RawEngine"],
    # bench_listacom
    "BM_ListaAgregadaSeta": ["BM_QTableViewSeta"],
    # bench_niveis
    "BM_DetalheRegras": ["BM_DetalheAMao"],
    "BM_EditorResultados": ["BM_QGridLayoutResultados"],
    # bench_pontuacoes
    "BM_Statistics_lAtualiza": ["BM_Statistics_HandWritten"],
    # bench_recursos
    "BM_ResourceOnFirstUse": ["BM_ZlibPeer"],
    "BM_HelpTableFromScript": ["BM_HelpTableHandWritten"],
    # bench_reports
    "BM_CanvasPage": ["BM_QPicturePage"],
    "BM_acLinTexto": ["BM_QTextLayout"],
    # bench_scoring
    "BM_Proposal": ["BM_EngineReadsTheSameRecords"],
    # bench_shell
    "BM_Aparencia": ["BM_QMainWindowPeer"],
    # bench_tabform
    "BM_TabFormLayout": ["BM_PlainTextEditLayout"],
    "BM_TabFormFirstScreen": ["BM_PlainTextEditFirstScreen"],
    "BM_TabFormPaintScreen": ["BM_PlainTextEditPaintScreen"],
    "BM_TabFormTypeChar": ["BM_PlainTextEditTypeChar"],
    # bench_table: exclusive appends beside one transaction, shared ones beside one a row
    "BM_EngineAppend/exclusive:1": ["BM_SqliteAppend"],
    "BM_EngineAppend/exclusive:0": ["BM_SqliteAppendPerRow"],
    "BM_EngineSeek": ["BM_SqliteSeek"],
    "BM_EngineScan": ["BM_SqliteScan"],
    # bench_text
    "BM_Cipher": ["BM_Memcpy"],
    "BM_Decipher": ["BM_Memcpy"],
    "BM_UpperCase": ["BM_Memcpy"],
    "BM_FoldAccents": ["BM_Memcpy"],
    # bench_textoexport
    "BM_RATexto": ["BM_LacoManual"],
    # bench_toolkit
    "BM_ToolkitDialog": ["BM_QGridLayoutDialog"],
    # bench_visita
    "BM_GrupoPV_Ours": ["BM_GrupoPV_HandWritten"],
    "BM_TrocaLocal_Ours": ["BM_TrocaLocal_RawEngine"],
    # bench_visita_ovs
    "BM_OVs_Window": ["BM_OVs_PeerTableView"],
}

# Parts of a run's name that say how it runs, not what: left out when runs are matched.
MODOS = re.compile(r"^(iterations|repeats|threads|min_time|min_warmup_time):|^(real_time|"
                   r"manual_time|process_time)$")

NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Execucao:
    """One run of a benchmark: its name split into family and arguments."""

    def __init__(self, nome):
        self.nome = nome
        partes = nome.split("/")
        self.familia = partes[0]
        self.args = "/".join(p for p in partes[1:] if not MODOS.search(p))
        self.chave = self.familia + ("/" + self.args if self.args else "")
        self.real = self.cpu = None  # medians in nanoseconds
        self.erro = None


def tempo(ns):
    if ns is None:
        return "-"
    for unidade, fator in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= fator:
            return f"{ns / fator:.3g} {unidade}" if ns / fator < 100 else \
                f"{ns / fator:.0f} {unidade}"
    return f"{ns:.3g} ns"


def pares(execucoes):
    """(case, peer) pairs of runs of one program, by the rule and the table."""
    familias = {e.familia for e in execucoes}
    pares_de = {}  # case key or family -> peer families

    def junta(caso, par):
        pares_de.setdefault(caso, [])
        if par not in pares_de[caso]:
            pares_de[caso].append(par)

    for f in dict.fromkeys(e.familia for e in execucoes):
        # The longest existing prefix at an underscore makes f its peer.
        corte = len(f)
        while (corte := f.rfind("_", 0, corte)) > 0:
            if f[:corte] in familias:
                junta(f[:corte], f)
                break
    for caso, lista in PARES.items():
        if caso.split("/")[0] in familias:
            for par in lista:
                if par in familias:
                    junta(caso, par)

    saida = []
    for e in execucoes:
        pares_e = pares_de.get(e.chave, []) + [
            p for p in pares_de.get(e.familia, []) if p not in pares_de.get(e.chave, [])]
        for par in pares_e:
            runs = [p for p in execucoes if p.familia == par]
            mesmos = [p for p in runs if p.args == e.args]
            for p in (mesmos or runs):
                saida.append((e, p))
    return saida


def lista(programa):
    r = subprocess.run([str(programa), "--benchmark_list_tests=true"], capture_output=True,
                       text=True, env=ambiente())
    if r.returncode != 0:
        return None
    return [linha.strip() for linha in r.stdout.splitlines() if linha.strip()]


def ambiente():
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    return env


def roda(programa, reps, filtro):
    """The runs of one program with their medians, its exit code and its error output."""
    cmd = [str(programa), f"--benchmark_repetitions={reps}",
           "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
    if filtro:
        cmd.append(f"--benchmark_filter={filtro}")
    r = subprocess.run(cmd, capture_output=True, text=True, env=ambiente())
    execucoes = {}
    inicio = re.search(r"^\{", r.stdout, re.M)
    dados = {}
    if inicio:
        try:
            dados, _ = json.JSONDecoder().raw_decode(r.stdout[inicio.start():])
        except json.JSONDecodeError:
            dados = {}
    for b in dados.get("benchmarks", []):
        nome = b.get("run_name", b.get("name", ""))
        e = execucoes.setdefault(nome, Execucao(nome))
        if b.get("error_occurred"):
            e.erro = b.get("error_message", "error")
        elif b.get("aggregate_name") == "median" and "real_time" in b:
            fator = NS.get(b.get("time_unit", "ns"), 1.0)
            e.real = b["real_time"] * fator
            e.cpu = b["cpu_time"] * fator
    return list(execucoes.values()), r.returncode, r.stderr


def tabela(titulos, linhas, nomes):
    """Columns of names (their indexes in `nomes`) flush left, figures flush right."""
    larguras = [max(len(str(x)) for x in col) for col in zip(titulos, *linhas)]

    def linha(valores):
        return "  ".join(str(v).ljust(w) if i in nomes else str(v).rjust(w)
                         for i, (v, w) in enumerate(zip(valores, larguras))).rstrip()
    print(linha(titulos))
    print(linha(["-" * w for w in larguras]))
    for l in linhas:
        print(linha(l))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dir", nargs="?", default="build/release/bench",
                    help="the folder of the benchmark programs (build/release/bench)")
    ap.add_argument("--filter", help="run only the cases matching this regex, with their partners")
    ap.add_argument("--reps", type=int, default=5, help="repetitions of every benchmark (5)")
    a = ap.parse_args()
    if a.reps < 1:
        ap.error("--reps must be at least 1")
    try:
        procura = re.compile(a.filter) if a.filter else None
    except re.error as erro:
        ap.error(f"--filter: {erro}")
    pasta = Path(a.dir)
    programas = sorted(p for p in pasta.glob("bench_*")
                       if p.is_file() and os.access(p, os.X_OK))
    if not programas:
        print(f"no benchmark programs in {pasta}", file=sys.stderr)
        return 1

    linhas, sozinhos, falhas = [], [], []
    for programa in programas:
        filtro = None
        if procura:
            nomes = lista(programa)
            if nomes is None:
                falhas.append(f"{programa.name}: its list of benchmarks failed")
                continue
            todos = [Execucao(n) for n in nomes]
            achados = {e.familia for e in todos if procura.search(e.nome)}
            escolhidos = set(achados)
            for caso, par in pares(todos):
                if caso.familia in achados or par.familia in achados:
                    escolhidos |= {caso.familia, par.familia}
            if not escolhidos:
                continue
            filtro = "^(" + "|".join(re.escape(f) for f in sorted(escolhidos)) + ")(/.*)?$"
        print(f"{programa.name} ...", file=sys.stderr, flush=True)
        t0 = time.monotonic()
        execucoes, codigo, erros = roda(programa, a.reps, filtro)
        print(f"{programa.name}: {time.monotonic() - t0:.0f} s, exit {codigo}", file=sys.stderr,
              flush=True)
        if codigo != 0:
            ultimas = " | ".join(erros.strip().splitlines()[-3:])
            falhas.append(f"{programa.name} exited with {codigo}: {ultimas}")
        for e in execucoes:
            if e.erro:
                falhas.append(f"{programa.name} {e.nome}: {e.erro}")
        emparelhados = set()
        for caso, par in pares(execucoes):
            emparelhados |= {caso.nome, par.nome}
            razao = f"{caso.real / par.real:.2f}" if caso.real and par.real else "-"
            linhas.append([programa.name, caso.nome, tempo(caso.real), par.nome, tempo(par.real),
                           razao, tempo(caso.cpu), tempo(par.cpu)])
        for e in execucoes:
            if e.nome not in emparelhados:
                sozinhos.append([programa.name, e.nome, tempo(e.real), tempo(e.cpu)])

    print(f"Medians of {a.reps} repetitions; ratio = ours / peer, real time.")
    print()
    tabela(["program", "case", "ours", "peer", "peer time", "ratio", "ours CPU", "peer CPU"],
           linhas, {0, 1, 3})
    if sozinhos:
        print()
        print("Without a peer:")
        print()
        tabela(["program", "case", "real", "CPU"], sozinhos, {0, 1})
    if falhas:
        print()
        print("Failures:")
        for f in falhas:
            print(f"  {f}")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
