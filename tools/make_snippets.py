#!/usr/bin/env python3
"""Build resources/SCRIPTS.QLV, the snippet library the program carries, from tools/snippets.txt.

The output is a profile file in code page 936 (GBK), every line ending in CR LF, no byte-order mark:

    [SCRIPTS]            SCRIPT0=<category name>, SCRIPT1=..., ...
    [SCRIPT0]            Var0=<name>|<insert text>|<description>, Var1=..., ...

Before writing, the rows are checked against what the program's snippet tree needs (see check_*).
After writing, the bytes are read back the way the profile-string service and the tree read them,
and must give the same rows again.

Usage:
    python3 tools/make_snippets.py          build and write resources/SCRIPTS.QLV
    python3 tools/make_snippets.py --check  build and compare with resources/SCRIPTS.QLV, write nothing
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "snippets.txt")
TARGET = os.path.join(HERE, os.pardir, "resources", "SCRIPTS.QLV")

ENCODING = "gbk"
CATEGORY_SIZE = 100   # buffer size the program reads a category name with, NUL included
ROW_SIZE = 1000       # buffer size the program reads a snippet row with, NUL included

# The categories and the row names of every category, in key order, as the program shows them in
# the snippet panel; the source file must match these exactly.
CATEGORIES = ["脚本段落", "通用脚本命令", "1.4C专用命令", "HL专用命令"]

ROW_NAMES = [
    [
        "添加[@过程名]{}", "添加[@过程名]", "添加脚本注释分隔线", "[@_Startup]", "#IF SAY", "#IF ACT",
        "#IF", "#SAY", "#ACT", "#ELSESAY", "#ELSEACT",
    ],
    [
        "GOTO @过程", "<显示文字/@过程>", "<$USERNAME>", "<$OUTPUT()>", "Give", "Givew", "Take",
        "Takew", "Map", "MapMove", "DelayGoto", "SysMSG", "LineMsg [Grobal]", "Random", "Break",
        "Close", "MonClear", "MonGen", "TimeRecall", "BreakTimeRecall", "SET [n] 1", "CHECK [n] 1",
        "Mov", "Inc", "Dec", "MUL", "DIV", "Movr", "Small", "Large", "Equal", "CheckLevel",
        "CheckJob", "CheckGold", "CheckItem", "CheckBagGage", "CheckHum", "CheckItemw",
        "CheckMagic", "红色文字", "绿色文字", "深绿色文字", "蓝色文字", "浅蓝色文字", "黄色文字",
        "灰色文字", "%USERMAP", "%INPUTNUM", "%USERNAME", "%USERID", "checkhorse", "CheckRiding",
        "LoadValue", "SAVEVALUE", "Checkgroupcount", "ADDSTR", "checkmonrecall",
        "checkweaponlevel", "checkluckypoint", "checkpkpoint", "Elarge", "esmall", "Killslave",
        "MonGenP", "ChangeMapAttr", "%USERX", "%USERY", "IsCastleGuild Sabuk", "IsGuildMaster",
        "IsOnCastleWar SaBuk", "addnamelist", "checknamelist", "delnamelist", "GETDATE", "YEAR",
        "MONTH", "DATE", "HOUR", "MINUTE", "SECOND", "@exit", "@main", "IsAdmin", "#CALL",
        "enter_ok", "SQL查询语句", "SQL执行语句",
    ],
    [
        "<$KINGJF>", "<$CREDIT>", "<$KINGSCC>", "<$USERIP>", "<$VIPLVL>", "<$VIPDATE>",
        "CheckUnit CHECKJF", "CheckUnit CHECREDIT", "CheckUnit CHECKSCC", "CheckUnit CHECKGETST",
        "CheckUnit CHECKSTFLAG", "CheckUnit CHECKLVL UNSTUDENT", "CheckUnit CHICKITEMAMULET",
        "CheckUnit CHICKITEMAMULETCOUNT", "CheckUnit CHECKMAPFLAG KSPD", "SetUnit SETCREDIT",
        "SetUnit SETJF", "SetUnit CHANGEPKVALUE", "SetUnit setscc", "SetUnit KINGSREPAIR",
        "SetUnit SETNAMECOLOR", "SetUnit changelvl", "SetUnit CHANGEMAGLVL", "SetUnit SETVIPLVL",
        "SetUnit CHECKVIPTIME", "SetUnit SETVIPTIME", "SetUnit UNSTUDENT", "SetUnit GETSTUDENT",
        "SetUnit MAPSAVE", "SetUnit MAPMOVE", "SetUnit SERVERTOP", "SetUnit RESETSERVERTOP",
        "SetUnit ItemNamePrefix", "SetUnit RECALLSUPERMOB", "SetUnit RECALLGUILD",
        "SetUnit CHANGEJOB", "SetUnit DELMAG MAGICNAME", "SetUnit CHANGESEX", "SetUnit REVIVAL",
        "SetUnit KICKUSER", "SetUnit SETITEMAMULET", "SetUnit ADDITEMAMULET",
    ],
    [
        "<$HLPOINT>", "<$HLPOPULARITY>", "<$HLREINCARNATION>", "<$HLUSERIP>", "<$HLSTNAME>",
        "<$SERVERTOPGOLD>", "<$SERVERTOPREN>", "<$SERVERTOPALLLEVEL>", "<$SERVERTOPLEVEL0>",
        "<$SERVERTOPLEVEL1>", "<$SERVERTOPLEVEL2>", "HLSCRIPTCMD CHECKPOINT",
        "HLSCRIPTCMD CHECKVIPLEVEL", "HLSCRIPTCMD CHECKGUILDNAME", "HLSCRIPTCMD CHECKISTAKEITEM",
        "HLSCRIPTCMD CHECKRELEVEL", "HLSCRIPTCMD CHECKSTCS", "HLSCRIPTCMD CHECKPOPULARITY",
        "HLSCRIPTCMD CHECKITEMAMULETCOUNT", "HLSCRIPTCMD CHECKCARD", "HLSCRIPTCMD CHECKLOCKUSER",
        "HLSCRIPTCMD CHECKITEMPRO", "HLSCRIPTCMD CHECKITEMEQU", "HLSCRIPTCMD MAPSAVE",
        "HLSCRIPTCMD MAPMOVE", "HLSCRIPTCMD CHANGEMAGLEVEL", "HLSCRIPTCMD UNSTUDENT",
        "HLSCRIPTCMD SETPOINT", "HLSCRIPTCMD ITEMWRITENAME", "HLSCRIPTCMD SETVIPLEVEL",
        "HLSCRIPTCMD SETVIPTIME", "HLSCRIPTCMD SETPKPOINT", "HLSCRIPTCMD CHANGELEVEL",
        "HLSCRIPTCMD SETPOPULARITY", "HLSCRIPTCMD ITEMPROTE", "HLSCRIPTCMD PayCard",
        "HLSCRIPTCMD PaoDianStart", "HLSCRIPTCMD PaoDianStop", "HLSCRIPTCMD LOCKUSER",
        "HLSCRIPTCMD UNLOCKUSER", "HLSCRIPTCMD CHANGESEX", "HLSCRIPTCMD CHANGEJOB",
        "HLSCRIPTCMD PAODIANSTART", "HLSCRIPTCMD PAODIANSTOP", "HLSCRIPTCMD SERVERTOP",
        "HLSCRIPTCMD STARTAUTOEXP", "HLSCRIPTCMD ENDAUTOEXP", "HLSCRIPTCMD ITEMREMAKEEQU",
        "HLSCRIPTCMD ITEMREMAKEADD", "HLSCRIPTCMD ADDSKILL",
    ],
]

ROW_COUNTS = [11, 87, 42, 50]

# Rows whose stored value is fixed, byte for byte: (category, row) -> value.
FIXED_ROWS = {
    (0, 0): "添加[@过程名]{}|[@过程名]/n{/n/n/n/n}/n|添加一个脚本过程",
    (0, 2): "添加脚本注释分隔线|;;Qelvar软件|",
    (0, 4): "#IF SAY|#IF/n/n/n/n#SAY/n/n|脚本段落输入",
    (1, 25): "MUL|MOV P1  2/nMOV P2  2/nMUL P1 P2/nMOV N1 %P9|让变量自动*指定数值到P9，相当于程序中的x=x*n 上述N1=4",
    (1, 39): "红色文字|{FCOLOR/1}红色{FCOLOR/12}|SAY下显示的字符颜色",
    (2, 0): "<$KINGJF>|目前您的积分为<$KINGJF>点|积分显示",
}

HEADER = re.compile(r"^\[SCRIPT(\d+)\] (.+)$")


class Fault(Exception):
    pass


def read_source(path):
    """Return [(category name, [row value, ...]), ...] from the UTF-8 source."""
    categories = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("=="):
                continue
            m = HEADER.match(line)
            if m:
                if int(m.group(1)) != len(categories):
                    raise Fault(f"{path}:{number}: category SCRIPT{m.group(1)} out of sequence")
                categories.append((m.group(2), []))
            elif not categories:
                raise Fault(f"{path}:{number}: row before the first category")
            else:
                categories[-1][1].append((number, line))
    return categories


def encode(text, where):
    """GBK bytes of text; the text must encode, and the same way in GB18030 (no doubtful code)."""
    try:
        data = text.encode(ENCODING)
    except UnicodeEncodeError as e:
        raise Fault(f"{where}: {text[e.start:e.end]!r} is not in code page 936")
    if text.encode("gb18030") != data:
        raise Fault(f"{where}: {text!r} holds a character whose code page 936 bytes are doubtful")
    return data


def check_value(value, size, where):
    """A value must survive the profile-string service unchanged when read with the given size."""
    for bad in ("\r", "\n", "\0"):
        if bad in value:
            raise Fault(f"{where}: value holds a line break or NUL")
    if value != value.strip(" \t"):
        raise Fault(f"{where}: leading or trailing blanks would be stripped when read")
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        raise Fault(f"{where}: enclosing double quotes would be stripped when read")
    if not value:
        raise Fault(f"{where}: an empty value would end the list")
    data = encode(value, where)
    if len(data) > size - 1:
        raise Fault(f"{where}: {len(data)} bytes, at most {size - 1} are read")
    return data


def tree_key(insert, description):
    """The key the snippet tree gives a row: both fields with "/n" turned into CR LF."""
    return "B|" + insert.replace("/n", "\r\n") + "|" + description.replace("/n", "\r\n")


def check(categories):
    if [name for name, _ in categories] != CATEGORIES:
        raise Fault(f"category names {[n for n, _ in categories]} differ from {CATEGORIES}")
    keys = {}
    for n, (category, rows) in enumerate(categories):
        check_value(category, CATEGORY_SIZE, f"SCRIPT{n}")
        if len(rows) != ROW_COUNTS[n]:
            raise Fault(f"SCRIPT{n}: {len(rows)} rows, expected {ROW_COUNTS[n]}")
        for m, (line, value) in enumerate(rows):
            where = f"snippets.txt:{line} (SCRIPT{n} Var{m})"
            check_value(value, ROW_SIZE, where)
            fields = value.split("|")
            if len(fields) != 3:
                raise Fault(f"{where}: {len(fields)} fields, a row has exactly 3")
            name, insert, description = fields
            if name != ROW_NAMES[n][m]:
                raise Fault(f"{where}: name {name!r}, expected {ROW_NAMES[n][m]!r}")
            if not insert:
                raise Fault(f"{where}: empty insert text")
            fixed = FIXED_ROWS.get((n, m))
            if fixed is not None and value != fixed:
                raise Fault(f"{where}: must be stored exactly as {fixed!r}")
            # The tree's keys are compared without regard to letter case.
            key = tree_key(insert, description).casefold()
            if key in keys:
                raise Fault(f"{where}: same insert text and description as {keys[key]}")
            keys[key] = where


def build(categories):
    lines = ["[SCRIPTS]"]
    lines += [f"SCRIPT{n}={name}" for n, (name, _) in enumerate(categories)]
    for n, (_, rows) in enumerate(categories):
        lines.append(f"[SCRIPT{n}]")
        lines += [f"Var{m}={value}" for m, (_, value) in enumerate(rows)]
    return "".join(line + "\r\n" for line in lines).encode(ENCODING)


def read_back(data):
    """Read the file as the program does: profile lookups, size-limited, until the first empty value."""
    sections = {}
    current = None
    for raw in data.split(b"\r\n")[:-1]:
        if b"\r" in raw or b"\n" in raw:
            raise Fault("a line does not end in CR LF")
        if raw.startswith(b"["):
            current = sections.setdefault(raw[1:raw.index(b"]")].lower(), {})
        elif b"=" in raw:
            key, _, value = raw.partition(b"=")
            current.setdefault(key.strip().lower(), value.strip(b" \t"))

    def read(section, key, size):
        return sections.get(section.lower().encode(), {}).get(key.lower().encode(), b"")[: size - 1]

    result = []
    n = 0
    while True:
        name = read("SCRIPTS", f"SCRIPT{n}", CATEGORY_SIZE)
        if not name:
            break
        rows = []
        m = 0
        while True:
            row = read(f"SCRIPT{n}", f"Var{m}", ROW_SIZE)
            if not row:
                break
            rows.append(row.decode(ENCODING))
            m += 1
        result.append((name.decode(ENCODING), rows))
        n += 1
    return result


def main(argv):
    try:
        categories = read_source(SOURCE)
        check(categories)
        data = build(categories)
        if data.startswith(b"\xef\xbb\xbf"):
            raise Fault("output starts with a byte-order mark")
        expected = [(name, [value for _, value in rows]) for name, rows in categories]
        if read_back(data) != expected:
            raise Fault("the written file does not read back as the source rows")
    except Fault as e:
        print(f"make_snippets: {e}", file=sys.stderr)
        return 1
    target = os.path.normpath(TARGET)
    if "--check" in argv:
        with open(target, "rb") as f:
            if f.read() != data:
                print(f"make_snippets: {target} is not up to date", file=sys.stderr)
                return 1
        print(f"make_snippets: {target} is up to date")
        return 0
    with open(target, "wb") as f:
        f.write(data)
    counts = ", ".join(str(len(rows)) for _, rows in categories)
    print(f"make_snippets: wrote {target} ({len(data)} bytes; rows {counts})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
