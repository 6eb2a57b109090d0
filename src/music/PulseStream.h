// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace music {

// A playback stream of interleaved stereo floats on the PulseAudio server (or on PipeWire's,
// which speaks its protocol). The server asks for sound as room frees in its buffer, a period
// at a time, and render() fills what it asks for on the stream's own thread; between two
// periods neither side wakes. Corked, the stream keeps what the server holds and asks for
// nothing; uncorked, it plays on from there. Destroying the stream drops what the server
// still holds.
class PulseStream {
public:
    using Render = std::function<void(float* interleaved, int frames)>;

    // The stream playing, or nothing when no server takes it. Connecting waits for the server.
    static std::unique_ptr<PulseStream> open(int sampleRate, int periodFrames, int periods,
                                             Render render);
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Does not wait for the server.
    void setCorked(bool corked);

private:
    explicit PulseStream(Render render);
    bool connect(int sampleRate, int periodFrames, int periods);
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void roomFreed(pa_stream* stream, size_t bytes, void* self);

    Render m_render;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
};

} // namespace music
