#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into corpus/<target>/, and the inputs of faults not
fixed yet into findings/<target>/. Other files there (inputs the fuzzer found) are kept."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def gbk(text):
    return text.encode("gbk")


def decimal(magnitude, scale, negative, decimals, trim, thousands):
    return (struct.pack("<QI", magnitude & (2**64 - 1), magnitude >> 64) +
            bytes([scale, 0x80 if negative else 0]) + struct.pack("<h", decimals) +
            bytes([(1 if trim else 0) | (2 if thousands else 0)]))


SEEDS = {
    "decimal_text": [
        decimal(0, 0, False, -1, False, True),
        decimal(5, 2, False, -1, False, True),
        decimal(1000000000, 4, True, -1, False, True),
        decimal(123456, 2, False, 1, False, False),
        decimal(15, 1, False, 3, False, False),
        decimal(123450, 4, False, -1, True, False),
        decimal(4, 3, True, 2, False, False),
        decimal(2**96 - 1, 28, False, -1, False, True),
        decimal(10000, 0, False, 0, True, True),
    ],
    "decimal_parse": [
        b"0", b"1234.50", b"-0.05", b" +12 ", b"1e3", b"1.5E-2", b"1,000", b"abc", b".5", b"5.",
        b"79228162514264337593543950335", b"7.9228162514264337593543950335", b"0.0000000000000000000000000001",
        b"1.000000000000000000000000000449", b"", b"-", b"1e", b"\t3\n",
    ],
    "gbk": [
        b"Kornval", gbk("全部货物"), gbk("货物库存上下限设置"), "®".encode("utf-8"), "进销存".encode("utf-8"),
        b"\x81", b"S\x81", b"\x81'", b"\xa1\xa1\x80", b"\xff\xfe", b"\xc3\xa9", b"\xed\xa0\x80", b"\xf0\x9f\x98\x80",
    ],
    "db_version": [
        b"\x00Kornval\x00123456", b"\x00Kornval\x002008.1", b"\x00Kornval\x00abcdef", b"\x00Kornval\x00-12345",
        b"\x00Kornval\x0012345", b"\x00Kornval\x001234567", b"\x00kornval\x00123456", b"\x01Kornval\x00201001",
        b"\x01Kornval\x00-99", b"\x00Kornval\x00" + gbk("版本号"), b"\x00Kornval\xc2\xae\x00123456",
        b"\x00Kornval\x00 12345", b"\x00Kornval\x00\x81\x81\x81",
    ],
    "profile": [
        b"SelectGoods\x00OrderField\x00sName_Gd\x00",
        b"SelectGoods\x00OrderField\x00sCode_Gd\x00[SelectGoods]\nOrderField=sName_Gd\nImmSelect=1\n",
        b"SelectGoods\x00ImmSelect\x001\x00[selectgoods]\r\nimmselect = 0\r\n",
        b"SelectGoods\x00OrderField\x00x\x00[SelectGoods]\r\r\nOrderField=a\r\r\n",
        b"SelectGoods\x00OrderField\x00x\x00[SelectGoods]\rOrderField=a\r",
        b"A\x00k\x00\"quoted\"\x00; comment\n[A]\nk=1\n[B]\nk=2\n",
        b"Grid\x00Col1\x00-3\x00[Grid]\nCol0=80\nCol1=120\n[Other]\nCol1=5",
        gbk("帐簿") + b"\x00" + gbk("名称") + b"\x00" + gbk("货物") + b"\x00",
        # faults found and fixed: a byte order mark, a name ending in a lone lead byte, a NUL in a
        # value, a value with a leading blank written twice
        b"SelectGoods\x00OrderField\x00x\x00\xef\xbb\xbf[SelectGoods]\nOrderField=a\n",
        b"S\x81\x00k\x00v\x00",
        b"A\x00k\x00v\x00[A]\nk=a\x00b\n",
        b"A\x00k\x00 \"quoted\" \x00; comment\n[A]\nk=1\n[B]\nk=2\n",
    ],
    "select_goods_query": [
        b"\x0012'34", b"\x01" + gbk("货物"), b"\x02100%", b"\x01a_b", b"\x00[x]", b"\x03", b"\x0301",
        b"\x03'0101", b"\x01\x81'", b"\x01" + gbk("帐") + b"'", b"\x02' OR ''='", b"\x01\xff", b"\x00   ",
        b"\x01'; DROP TABLE Goods; --", b"\x03%", b"\x02\\",
    ],
    "stock_limit_text": [
        b"1,234.50", b" 1,000 ", b"0", b"0.00", b" 0 ", b"abc", b"-5", b"1e-30", b"1e400", b"0x10", b"inf", b"nan",
        b".5", b"5.", b"1e", b"1e+", b"+.e1", b"\t12\n", b"1,2,3", b"\xa3\xb1", b"-0", b"1.7976931348623159e308",
        b", 7", b", 266c7771.", b"1.001", b"-0.004", b"9,999,999,999,999,999.99",
    ],
    "sort_tree": [
        b"\x00\x01\x06\x00\x01\x00\x01\x06\x00\x01\x00\x01\x00\x01\x06\x00\x02\x06\x00\x02\x00\x01",
        b"\x00\x01\x06\x00\x01\x00\x01\x00\x01",
        b"\x00\x02\x06\x00\x02\x00\x05\x06\x00\x03\x00\x01",
        b"\x00\x02\x00\x05\x00\x01\x06\x00\x03\x00\x01",
        b"\x00\x01\x06\x00\x01\x06\x00\x01\x00\x01",
        b"\x06\x00\x01\x06\x00\x01\x00\x01",
        b"\x00\x01\x00\x06\x00\x04\x06\x00\x05\x06\x00\x01\x00\x01",
        b"\x00\x01\x06\x02\x01\x02\x01\x06\x00\x01\x02",
    ],
}

# Inputs that show a fault not fixed yet, by target and name (kept out of the replayed corpus).
FINDINGS = {}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for i, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed-%02d" % i), "wb") as out:
            out.write(seed)
for target, findings in FINDINGS.items():
    folder = os.path.join(HERE, "findings", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in findings.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
