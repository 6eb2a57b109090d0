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

// A chunk of the preset data: where its content lies.
struct Chunk {
    qsizetype offset = 0;
    qsizetype size = 0;
};

constexpr int PresetHeader = 38, Bag = 4, Modulator = 10, Generator = 4, InstrumentHeader = 22;
constexpr quint16 InstrumentGenerator = 41;

// A sound font's preset data: the "LIST pdta" chunk, the last of the file, and its sub-chunks.
struct PresetData {
    qint64 listOffset = 0; // where the list starts in the file
    QByteArray content;    // the list's content after its name
    QMap<QByteArray, Chunk> chunks;

    const char* record(const char* name, qsizetype index, int recordSize) const {
        return content.constData() + chunks.value(name).offset + index * recordSize;
    }
    qsizetype count(const char* name, int recordSize) const {
        return chunks.value(name).size / recordSize;
    }
    // The last header of each list only ends it.
    qsizetype presetCount() const { return count("phdr", PresetHeader) - 1; }
    qsizetype instrumentCount() const { return count("inst", InstrumentHeader) - 1; }
};

// The presets and the instruments are each a level of the same shape: headers, each with its
// zones (bags), each zone with its modulators and generators.
struct LevelChunks {
    const char* headers;
    const char* bags;
    const char* modulators;
    const char* generators;
    int headerSize;
    int firstBagAt; // where in a header the index of its first bag stands
};
constexpr LevelChunks PresetLevel{"phdr", "pbag", "pmod", "pgen", PresetHeader, 24};
constexpr LevelChunks InstrumentLevel{"inst", "ibag", "imod", "igen", InstrumentHeader, 20};

// One level's records in the cut font.
struct Level {
    QByteArray headers;
    QByteArray bags;
    QByteArray modulators;
    QByteArray generators;
};

// The preset data list of the sound font file: the last list of the file (after the samples),
// as the format has it. Nothing when the file is no sound font, or the list is cut short or
// not the last.
std::optional<PresetData> findPresetList(QFile& file) {
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "sfbk") {
        return std::nullopt;
    }
    qint64 pos = 12;
    while (pos + 12 <= file.size()) {
        file.seek(pos);
        const QByteArray head = file.read(12);
        if (head.size() != 12) {
            return std::nullopt;
        }
        const qint64 size = le32(head.constData() + 4);
        if (head.startsWith("LIST") && head.mid(8, 4) == "pdta") {
            PresetData data;
            data.listOffset = pos;
            data.content = file.read(size - 4);
            if (data.content.size() != size - 4 || pos + 8 + size + (size & 1) < file.size()) {
                return std::nullopt;
            }
            return data;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Reads the sub-chunks of the preset data; false when one runs past the list, one the format
// requires is missing, or there is no preset or no instrument.
bool readSubChunks(PresetData& data) {
    const QByteArray& content = data.content;
    for (qsizetype p = 0; p + 8 <= content.size();) {
        const qsizetype size = le32(content.constData() + p + 4);
        if (p + 8 + size > content.size()) {
            return false;
        }
        data.chunks.insert(content.mid(p, 4), {p + 8, size});
        p += 8 + size + (size & 1);
    }
    for (const char* name :
         {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"}) {
        if (!data.chunks.contains(name)) {
            return false;
        }
    }
    return data.presetCount() > 0 && data.instrumentCount() > 0;
}

std::optional<PresetData> readPresetData(const QString& soundFont) {
    QFile file(soundFont);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    auto data = findPresetList(file);
    if (!data || !readSubChunks(*data)) {
        return std::nullopt;
    }
    return data;
}

// Appends the header at index of the level, and its zones, to out, every index in them told
// anew; each generator is passed to renumber, which may change it or refuse the font. False
// when the font's indices do not hold together.
template <typename Renumber>
bool copyHeader(const PresetData& font, const LevelChunks& level, qsizetype index, Level& out,
                Renumber renumber) {
    const char* header = font.record(level.headers, index, level.headerSize);
    const int firstBag = le16(header + level.firstBagAt);
    const int endBag =
        le16(font.record(level.headers, index + 1, level.headerSize) + level.firstBagAt);
    if (firstBag > endBag || endBag >= font.count(level.bags, Bag)) {
        return false;
    }
    QByteArray record(header, level.headerSize);
    putLe16(record.data() + level.firstBagAt, quint32(out.bags.size() / Bag));
    out.headers += record;
    for (int b = firstBag; b < endBag; ++b) {
        const char* bag = font.record(level.bags, b, Bag);
        const char* nextBag = font.record(level.bags, b + 1, Bag);
        const int firstGen = le16(bag), endGen = le16(nextBag);
        const int firstMod = le16(bag + 2), endMod = le16(nextBag + 2);
        if (firstGen > endGen || endGen > font.count(level.generators, Generator) ||
            firstMod > endMod || endMod > font.count(level.modulators, Modulator)) {
            return false;
        }
        char newBag[Bag];
        putLe16(newBag, quint32(out.generators.size() / Generator));
        putLe16(newBag + 2, quint32(out.modulators.size() / Modulator));
        out.bags.append(newBag, Bag);
        out.modulators.append(font.record(level.modulators, firstMod, Modulator),
                              (endMod - firstMod) * Modulator);
        for (int g = firstGen; g < endGen; ++g) {
            QByteArray generator(font.record(level.generators, g, Generator), Generator);
            if (!renumber(generator)) {
                return false;
            }
            out.generators += generator;
        }
    }
    return true;
}

// The closing records of a level: the font's end marker of the headers, its first bag told
// anew, and the last zone's boundaries with an empty modulator and generator.
void closeLevel(const PresetData& font, const LevelChunks& level, qsizetype endIndex, Level& out) {
    QByteArray endHeader(font.record(level.headers, endIndex, level.headerSize), level.headerSize);
    putLe16(endHeader.data() + level.firstBagAt, quint32(out.bags.size() / Bag));
    out.headers += endHeader;
    char endBag[Bag];
    putLe16(endBag, quint32(out.generators.size() / Generator));
    putLe16(endBag + 2, quint32(out.modulators.size() / Modulator));
    out.bags.append(endBag, Bag);
    out.modulators += QByteArray(Modulator, '\0');
    out.generators += QByteArray(Generator, '\0');
}

// The presets asked for, and the font's indices of the instruments they use, in the order
// they are first used, which is their order in the cut font.
struct CutPresets {
    Level presets;
    QList<int> instruments;
};

std::optional<CutPresets> cutPresets(const PresetData& font, const QList<Preset>& wanted) {
    CutPresets cut;
    QHash<int, int> newInstrument; // old index -> new
    const auto renumber = [&](QByteArray& generator) {
        if (le16(generator.constData()) != InstrumentGenerator) {
            return true;
        }
        const int old = le16(generator.constData() + 2);
        if (old >= font.instrumentCount()) {
            return false;
        }
        if (!newInstrument.contains(old)) {
            newInstrument.insert(old, int(cut.instruments.size()));
            cut.instruments.append(old);
        }
        putLe16(generator.data() + 2, quint32(newInstrument.value(old)));
        return true;
    };
    for (qsizetype i = 0; i < font.presetCount(); ++i) {
        const char* header = font.record("phdr", i, PresetHeader);
        const Preset preset{le16(header + 22), le16(header + 20)};
        if (wanted.contains(preset) && !copyHeader(font, PresetLevel, i, cut.presets, renumber)) {
            return std::nullopt;
        }
    }
    if (cut.presets.headers.isEmpty()) {
        return std::nullopt;
    }
    closeLevel(font, PresetLevel, font.presetCount(), cut.presets);
    return cut;
}

std::optional<Level> cutInstruments(const PresetData& font, const QList<int>& kept) {
    Level instruments;
    const auto unchanged = [](QByteArray&) { return true; };
    for (const int old : kept) {
        if (!copyHeader(font, InstrumentLevel, old, instruments, unchanged)) {
            return std::nullopt;
        }
    }
    closeLevel(font, InstrumentLevel, font.instrumentCount(), instruments);
    return instruments;
}

// The new "LIST pdta" chunk: the cut presets and instruments, and the font's sample headers.
QByteArray presetList(const PresetData& font, const Level& presets, const Level& instruments) {
    QByteArray list("LIST\0\0\0\0pdta", 12);
    const auto addChunk = [&list](const char* name, const QByteArray& content) {
        char head[8];
        std::memcpy(head, name, 4);
        putLe32(head + 4, quint32(content.size()));
        list.append(head, 8);
        list += content;
    };
    addChunk("phdr", presets.headers);
    addChunk("pbag", presets.bags);
    addChunk("pmod", presets.modulators);
    addChunk("pgen", presets.generators);
    addChunk("inst", instruments.headers);
    addChunk("ibag", instruments.bags);
    addChunk("imod", instruments.modulators);
    addChunk("igen", instruments.generators);
    const Chunk samples = font.chunks.value("shdr");
    addChunk("shdr", font.content.mid(samples.offset, samples.size));
    putLe32(list.data() + 4, quint32(list.size() - 8));
    return list;
}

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
    const auto font = readPresetData(soundFont);
    if (!font) {
        return std::nullopt;
    }
    const auto cut = cutPresets(*font, presets);
    if (!cut) {
        return std::nullopt;
    }
    const auto instruments = cutInstruments(*font, cut->instruments);
    if (!instruments) {
        return std::nullopt;
    }
    Subset subset;
    subset.presetData = presetList(*font, cut->presets, *instruments);
    subset.prefixLength = font->listOffset;
    subset.riffSize = quint32(font->listOffset - 8 + subset.presetData.size());
    return subset;
}

} // namespace music::soundfont
