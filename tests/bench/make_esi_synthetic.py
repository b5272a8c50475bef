#!/usr/bin/env python3
"""Writes a synthetic ESI file of about the given size (default 30 MB) for bench_esi.

Shaped like the large vendor files: ISO-8859-1 with umlauts, CRLF and tab indentation,
names in two languages, sync managers, PDOs with entries, a start-up command list and a
dictionary of plain, record and array types with their objects, repeated per device.

    tests/bench/make_esi_synthetic.py build/esi_synthetic.xml 30
    REZ_ESI_SYNTHETIC=build/esi_synthetic.xml build/release/tests/bench/bench_esi
"""
import sys

NL = "\r\n"


def device(n):
    t = "\t\t\t"
    out = [f'{t}<Device Physics="YY">',
           f'{t}\t<Type ProductCode="#x{0x1000000 + n:08x}" RevisionNo="#x00100000">SYN{n:05d}</Type>',
           f'{t}\t<Name LcId="1033">SYN{n:05d} 8Ch. analog input, Größe {n}</Name>',
           f'{t}\t<Name LcId="1031">SYN{n:05d} 8K. Analog-Eingang, Maß {n}</Name>',
           f'{t}\t<GroupType>AnaIn</GroupType>',
           f'{t}\t<Fmmu>Outputs</Fmmu>', f'{t}\t<Fmmu>Inputs</Fmmu>',
           f'{t}\t<Sm MinSize="34" MaxSize="128" DefaultSize="128" StartAddress="#x1000" ControlByte="#x26" Enable="1">MBoxOut</Sm>',
           f'{t}\t<Sm MinSize="34" MaxSize="128" DefaultSize="128" StartAddress="#x1080" ControlByte="#x22" Enable="1">MBoxIn</Sm>',
           f'{t}\t<Sm StartAddress="#x1100" ControlByte="#x64" Enable="1">Outputs</Sm>',
           f'{t}\t<Sm StartAddress="#x1180" ControlByte="#x20" Enable="1">Inputs</Sm>']
    for ch in range(8):
        out.append(f'{t}\t<TxPdo Fixed="1" Sm="3">')
        out.append(f'{t}\t\t<Index>#x{0x1a00 + ch:x}</Index>')
        out.append(f'{t}\t\t<Name>AI Standard Channel {ch + 1}</Name>')
        for sub, (name, typ, bits) in enumerate([("Status__Underrange", "BOOL", 1), ("Status__Overrange", "BOOL", 1),
                                                  ("Status__Limit 1", "BIT2", 2), ("Status__Error", "BOOL", 1),
                                                  ("Value", "INT", 16)], start=1):
            out += [f'{t}\t\t<Entry>', f'{t}\t\t\t<Index>#x{0x6000 + ch * 16:x}</Index>',
                    f'{t}\t\t\t<SubIndex>{sub}</SubIndex>', f'{t}\t\t\t<BitLen>{bits}</BitLen>',
                    f'{t}\t\t\t<Name>{name}</Name>', f'{t}\t\t\t<DataType>{typ}</DataType>', f'{t}\t\t</Entry>']
        out.append(f'{t}\t</TxPdo>')
    out += [f'{t}\t<Mailbox DataLinkLayer="true">', f'{t}\t\t<CoE SdoInfo="true" PdoAssign="true" PdoConfig="true" CompleteAccess="true">']
    for k in range(4):
        out += [f'{t}\t\t\t<InitCmd>', f'{t}\t\t\t\t<Transition>PS</Transition>', f'{t}\t\t\t\t<Index>#x{0x8000 + k * 16:x}</Index>',
                f'{t}\t\t\t\t<SubIndex>1</SubIndex>', f'{t}\t\t\t\t<Data>0100</Data>', f'{t}\t\t\t\t<Comment>Einschaltwert {k}</Comment>',
                f'{t}\t\t\t</InitCmd>']
    out += [f'{t}\t\t</CoE>', f'{t}\t</Mailbox>', f'{t}\t<Profile>', f'{t}\t\t<ProfileNo>5001</ProfileNo>',
            f'{t}\t\t<Dictionary>', f'{t}\t\t\t<DataTypes>']
    d = f'{t}\t\t\t\t'
    for name, bits in [("BOOL", 1), ("BIT2", 2), ("USINT", 8), ("INT", 16), ("UINT", 16), ("UDINT", 32)]:
        out.append(f'{d}<DataType><Name>{name}</Name><BitSize>{bits}</BitSize></DataType>')
    out += [f'{d}<DataType>', f'{d}\t<Name>DT0800EN03</Name>', f'{d}\t<BitSize>3</BitSize>',
            f'{d}\t<EnumInfo><Text>Aus</Text><Enum>0</Enum></EnumInfo>', f'{d}\t<EnumInfo><Text>Ein</Text><Enum>1</Enum></EnumInfo>',
            f'{d}</DataType>',
            f'{d}<DataType>', f'{d}\t<Name>DT1C00ARR</Name>', f'{d}\t<BaseType>USINT</BaseType>', f'{d}\t<BitSize>32</BitSize>',
            f'{d}\t<ArrayInfo><LBound>1</LBound><Elements>4</Elements></ArrayInfo>', f'{d}</DataType>']
    for ch in range(8):
        out += [f'{d}<DataType>', f'{d}\t<Name>DT{0x6000 + ch * 16:04X}</Name>', f'{d}\t<BitSize>48</BitSize>',
                f'{d}\t<SubItem><Name>SubIndex 000</Name><Type>USINT</Type><BitSize>8</BitSize><BitOffs>0</BitOffs><Flags><Access>ro</Access></Flags></SubItem>']
        for sub, (name, typ, bits, off) in enumerate([("Underrange", "BOOL", 1, 16), ("Overrange", "BOOL", 1, 17),
                                                       ("Limit 1", "BIT2", 2, 18), ("Error", "BOOL", 1, 22),
                                                       ("Value", "INT", 16, 32)], start=1):
            out.append(f'{d}\t<SubItem><SubIdx>{sub}</SubIdx><Name>{name}</Name><Type>{typ}</Type><BitSize>{bits}</BitSize>'
                       f'<BitOffs>{off}</BitOffs><Flags><Access>ro</Access><Category>o</Category><PdoMapping>T</PdoMapping></Flags></SubItem>')
        out.append(f'{d}</DataType>')
    out += [f'{t}\t\t\t</DataTypes>', f'{t}\t\t\t<Objects>']
    objs = [(0x1000, "Device type", "UDINT", 32, "ro", ""), (0x1C00, "Sync manager type", "DT1C00ARR", 32, "ro", ""),
            (0x8000, "Betriebsart", "DT0800EN03", 3, "rw", "")]
    objs += [(0x6000 + ch * 16, f"AI Inputs Ch.{ch + 1}", f"DT{0x6000 + ch * 16:04X}", 48, "ro", "T") for ch in range(8)]
    for idx, name, typ, bits, acc, pdo in objs:
        out += [f'{d}<Object>', f'{d}\t<Index>#x{idx:x}</Index>', f'{d}\t<Name>{name}</Name>', f'{d}\t<Type>{typ}</Type>',
                f'{d}\t<BitSize>{bits}</BitSize>', f'{d}\t<Info><DefaultData>00000000</DefaultData></Info>',
                f'{d}\t<Flags>', f'{d}\t\t<Access>{acc}</Access>', f'{d}\t\t<Category>m</Category>']
        if pdo:
            out.append(f'{d}\t\t<PdoMapping>{pdo}</PdoMapping>')
        out += [f'{d}\t</Flags>', f'{d}</Object>']
    out += [f'{t}\t\t\t</Objects>', f'{t}\t\t</Dictionary>', f'{t}\t</Profile>', f'{t}</Device>']
    return NL.join(out) + NL


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "esi_synthetic.xml"
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    head = ('<?xml version="1.0" encoding="ISO-8859-1"?>' + NL +
            '<EtherCATInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" Version="1.6">' + NL +
            '\t<!-- synthetic file for benchmarks -->' + NL +
            '\t<Vendor>' + NL + '\t\t<Id>#x00000abc</Id>' + NL + '\t\t<Name>Synthetic Gerätebau</Name>' + NL + '\t</Vendor>' + NL +
            '\t<Descriptions>' + NL + '\t\t<Groups><Group><Type>AnaIn</Type><Name>Analog</Name></Group></Groups>' + NL +
            '\t\t<Devices>' + NL)
    tail = '\t\t</Devices>' + NL + '\t</Descriptions>' + NL + '</EtherCATInfo>' + NL
    target = int(megabytes * 1e6)
    with open(path, "wb") as f:
        size = f.write(head.encode("latin-1"))
        n = 0
        while size < target:
            size += f.write(device(n).encode("latin-1"))
            n += 1
        f.write(tail.encode("latin-1"))
    print(f"{path}: {n} devices, {size / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
