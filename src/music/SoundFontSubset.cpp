// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "music/SoundFontSubset.h"

#include <QFile>
#include <QHash>
#include <QMap>

#include <array>
#include <cstring>

namespace music::soundfont {
namespace {

quint32 le32(const char* p) {
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}
quint16 le16(const char* p) {
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}
quint32 be32(const char* p) {
    return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 | quint32(uchar(p[2])) << 8 |
           quint32(uchar(p[3]));
}
void putLe16(char* p, quint32 v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}
void putLe32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = char((v >> (8 * i)) & 0xff);
    }
}

// Reads a variable-length quantity; false past the end.
bool readNumber(const QByteArray& data, qsizetype& pos, qsizetype end, quint32& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end) {
            return false;
        }
        const uchar b = uchar(data[pos++]);
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            return true;
        }
    }
    return false;
}

bool readTrack(const QByteArray& data, qsizetype pos, qsizetype end, QList<Preset>& out) {
    std::array<int, 16> bank{};
    std::array<int, 16> program{};
    uchar status = 0;
    const auto note = [&](int channel) {
        const Preset preset{channel == 9 ? 128 : bank[channel], program[channel]};
        if (!out.contains(preset)) {
            out.append(preset);
        }
    };
    while (pos < end) {
        quint32 delta;
        if (!readNumber(data, pos, end, delta) || pos >= end) {
            return false;
        }
        uchar b = uchar(data[pos]);
        if (b & 0x80) {
            status = b;
            ++pos;
        } else if (status < 0x80 || status >= 0xf0) {
            return false; // a running status needs a channel message before it
        }
        if (status == 0xff) {
            if (pos >= end) {
                return false;
            }
            ++pos; // the meta event's type
            quint32 length;
            if (!readNumber(data, pos, end, length)) {
                return false;
            }
            pos += length;
            status = 0;
            continue;
        }
        if (status == 0xf0 || status == 0xf7) {
            quint32 length;
            if (!readNumber(data, pos, end, length)) {
                return false;
            }
            pos += length;
            status = 0;
            continue;
        }
        const int kind = status & 0xf0;
        const int channel = status & 0x0f;
        const int size = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
        if (pos + size > end) {
            return false;
        }
        const int first = uchar(data[pos]);
        const int second = size == 2 ? uchar(data[pos + 1]) : 0;
        pos += size;
        if (kind == 0xb0 && first == 0) {
            bank[channel] = second;
        } else if (kind == 0xc0) {
            program[channel] = first;
        } else if (kind == 0x90 && second > 0) {
            note(channel);
        }
    }
    return true;
}

// A chunk of the RIFF list: its four-letter name and where its content lies.
struct Chunk {
    qsizetype offset = 0;
    qsizetype size = 0;
};

constexpr int PresetHeader = 38, Bag = 4, Modulator = 10, Generator = 4, InstrumentHeader = 22;
constexpr quint16 InstrumentGenerator = 41;

} // namespace

std::optional<QList<Preset>> presetsPlayedBy(const QByteArray& midi) {
    if (midi.size() < 14 || !midi.startsWith("MThd")) {
        return std::nullopt;
    }
    QList<Preset> out;
    qsizetype pos = 8 + be32(midi.constData() + 4);
    while (pos + 8 <= midi.size()) {
        const qsizetype length = be32(midi.constData() + pos + 4);
        const qsizetype start = pos + 8;
        if (start + length > midi.size()) {
            return std::nullopt;
        }
        if (std::memcmp(midi.constData() + pos, "MTrk", 4) == 0 &&
            !readTrack(midi, start, start + length, out)) {
            return std::nullopt;
        }
        pos = start + length;
    }
    return out;
}

std::optional<Subset> subsetOf(const QString& soundFont, const QList<Preset>& presets) {
    QFile file(soundFont);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "sfbk") {
        return std::nullopt;
    }
    // The preset data is the last list of the file (after the samples), as the format has it.
    qint64 pos = 12;
    qint64 pdtaAt = -1;
    QByteArray pdta;
    while (pos + 12 <= file.size()) {
        file.seek(pos);
        const QByteArray head = file.read(12);
        if (head.size() != 12) {
            return std::nullopt;
        }
        const qint64 size = le32(head.constData() + 4);
        if (head.startsWith("LIST") && head.mid(8, 4) == "pdta") {
            pdtaAt = pos;
            pdta = file.read(size - 4);
            if (pdta.size() != size - 4 || pos + 8 + size + (size & 1) < file.size()) {
                return std::nullopt; // cut short, or not the last list
            }
            break;
        }
        pos += 8 + size + (size & 1);
    }
    if (pdtaAt < 0) {
        return std::nullopt;
    }

    QMap<QByteArray, Chunk> chunks;
    for (qsizetype p = 0; p + 8 <= pdta.size();) {
        const qsizetype size = le32(pdta.constData() + p + 4);
        if (p + 8 + size > pdta.size()) {
            return std::nullopt;
        }
        chunks.insert(pdta.mid(p, 4), {p + 8, size});
        p += 8 + size + (size & 1);
    }
    for (const char* name :
         {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"}) {
        if (!chunks.contains(name)) {
            return std::nullopt;
        }
    }
    const auto at = [&](const char* name, qsizetype index, int recordSize) {
        return pdta.constData() + chunks[name].offset + index * recordSize;
    };
    const auto count = [&](const char* name, int recordSize) {
        return chunks[name].size / recordSize;
    };
    const qsizetype presetCount = count("phdr", PresetHeader) - 1; // the last one ends the list
    const qsizetype instrumentCount = count("inst", InstrumentHeader) - 1;
    if (presetCount <= 0 || instrumentCount <= 0) {
        return std::nullopt;
    }

    QByteArray phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
    QHash<int, int> newInstrument; // old index -> new
    QList<int> keptInstruments;
    for (qsizetype i = 0; i < presetCount; ++i) {
        const char* header = at("phdr", i, PresetHeader);
        const Preset preset{le16(header + 22), le16(header + 20)};
        if (!presets.contains(preset)) {
            continue;
        }
        const int firstBag = le16(header + 24);
        const int endBag = le16(at("phdr", i + 1, PresetHeader) + 24);
        if (firstBag > endBag || endBag >= count("pbag", Bag)) {
            return std::nullopt;
        }
        QByteArray record(header, PresetHeader);
        putLe16(record.data() + 24, quint32(pbag.size() / Bag));
        phdr += record;
        for (int b = firstBag; b < endBag; ++b) {
            const char* bag = at("pbag", b, Bag);
            const int firstGen = le16(bag), endGen = le16(at("pbag", b + 1, Bag));
            const int firstMod = le16(bag + 2), endMod = le16(at("pbag", b + 1, Bag) + 2);
            if (firstGen > endGen || endGen > count("pgen", Generator) || firstMod > endMod ||
                endMod > count("pmod", Modulator)) {
                return std::nullopt;
            }
            char newBag[Bag];
            putLe16(newBag, quint32(pgen.size() / Generator));
            putLe16(newBag + 2, quint32(pmod.size() / Modulator));
            pbag.append(newBag, Bag);
            pmod.append(at("pmod", firstMod, Modulator), (endMod - firstMod) * Modulator);
            for (int g = firstGen; g < endGen; ++g) {
                QByteArray gen(at("pgen", g, Generator), Generator);
                if (le16(gen.constData()) == InstrumentGenerator) {
                    const int old = le16(gen.constData() + 2);
                    if (old >= instrumentCount) {
                        return std::nullopt;
                    }
                    if (!newInstrument.contains(old)) {
                        newInstrument.insert(old, int(keptInstruments.size()));
                        keptInstruments.append(old);
                    }
                    putLe16(gen.data() + 2, quint32(newInstrument.value(old)));
                }
                pgen += gen;
            }
        }
    }
    if (phdr.isEmpty()) {
        return std::nullopt;
    }
    // The closing records: the list's end marker and the zones' last boundaries.
    QByteArray endPreset(at("phdr", presetCount, PresetHeader), PresetHeader);
    putLe16(endPreset.data() + 24, quint32(pbag.size() / Bag));
    phdr += endPreset;
    char endBag[Bag];
    putLe16(endBag, quint32(pgen.size() / Generator));
    putLe16(endBag + 2, quint32(pmod.size() / Modulator));
    pbag.append(endBag, Bag);
    pmod += QByteArray(Modulator, '\0');
    pgen += QByteArray(Generator, '\0');

    for (const int old : std::as_const(keptInstruments)) {
        const char* header = at("inst", old, InstrumentHeader);
        const int firstBag = le16(header + 20);
        const int endBag2 = le16(at("inst", old + 1, InstrumentHeader) + 20);
        if (firstBag > endBag2 || endBag2 >= count("ibag", Bag)) {
            return std::nullopt;
        }
        QByteArray record(header, InstrumentHeader);
        putLe16(record.data() + 20, quint32(ibag.size() / Bag));
        inst += record;
        for (int b = firstBag; b < endBag2; ++b) {
            const char* bag = at("ibag", b, Bag);
            const int firstGen = le16(bag), endGen = le16(at("ibag", b + 1, Bag));
            const int firstMod = le16(bag + 2), endMod = le16(at("ibag", b + 1, Bag) + 2);
            if (firstGen > endGen || endGen > count("igen", Generator) || firstMod > endMod ||
                endMod > count("imod", Modulator)) {
                return std::nullopt;
            }
            char newBag[Bag];
            putLe16(newBag, quint32(igen.size() / Generator));
            putLe16(newBag + 2, quint32(imod.size() / Modulator));
            ibag.append(newBag, Bag);
            imod.append(at("imod", firstMod, Modulator), (endMod - firstMod) * Modulator);
            igen.append(at("igen", firstGen, Generator), (endGen - firstGen) * Generator);
        }
    }
    QByteArray endInstrument(at("inst", instrumentCount, InstrumentHeader), InstrumentHeader);
    putLe16(endInstrument.data() + 20, quint32(ibag.size() / Bag));
    inst += endInstrument;
    char endIbag[Bag];
    putLe16(endIbag, quint32(igen.size() / Generator));
    putLe16(endIbag + 2, quint32(imod.size() / Modulator));
    ibag.append(endIbag, Bag);
    imod += QByteArray(Modulator, '\0');
    igen += QByteArray(Generator, '\0');

    QByteArray list("LIST\0\0\0\0pdta", 12);
    const auto addChunk = [&list](const char* name, const QByteArray& content) {
        char head[8];
        std::memcpy(head, name, 4);
        putLe32(head + 4, quint32(content.size()));
        list.append(head, 8);
        list += content;
    };
    addChunk("phdr", phdr);
    addChunk("pbag", pbag);
    addChunk("pmod", pmod);
    addChunk("pgen", pgen);
    addChunk("inst", inst);
    addChunk("ibag", ibag);
    addChunk("imod", imod);
    addChunk("igen", igen);
    addChunk("shdr", pdta.mid(chunks["shdr"].offset, chunks["shdr"].size));
    putLe32(list.data() + 4, quint32(list.size() - 8));

    Subset subset;
    subset.prefixLength = pdtaAt;
    subset.riffSize = quint32(pdtaAt - 8 + list.size());
    subset.presetData = list;
    return subset;
}

} // namespace music::soundfont
