// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "music/PulseStream.h"

#include <pulse/pulseaudio.h>

namespace music {
namespace {

constexpr size_t FrameBytes = 2 * sizeof(float);

} // namespace

PulseStream::PulseStream(Render render)
    : m_render(std::move(render)) {}

std::unique_ptr<PulseStream> PulseStream::open(int sampleRate, int periodFrames, int periods,
                                               Render render) {
    std::unique_ptr<PulseStream> stream(new PulseStream(std::move(render)));
    if (!stream->connect(sampleRate, periodFrames, periods)) {
        return nullptr;
    }
    return stream;
}

bool PulseStream::connect(int sampleRate, int periodFrames, int periods) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Korvalen");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "korvalen");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Korvalen", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        return false;
    }
    pa_context_set_state_callback(m_context, contextChanged, this);
    pa_threaded_mainloop_lock(m_loop);
    bool ok = pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
              pa_threaded_mainloop_start(m_loop) >= 0;
    while (ok && pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
        if (ok) {
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    if (ok) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(sampleRate), 2};
        m_stream = pa_stream_new(m_context, "Muzyka", &format, nullptr);
        ok = m_stream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(m_stream, streamChanged, this);
        pa_stream_set_write_callback(m_stream, roomFreed, this);
        // The server holds the periods; it asks for one as one has played. Leaving the sink's
        // latency to the server (no latency adjustment) wakes it least.
        const auto period = uint32_t(size_t(periodFrames) * FrameBytes);
        const pa_buffer_attr buffer{uint32_t(-1), uint32_t(periods) * period, uint32_t(-1), period,
                                    uint32_t(-1)};
        ok = pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                        nullptr) >= 0;
    }
    while (ok && pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        ok = PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
        if (ok) {
            pa_threaded_mainloop_wait(m_loop);
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

PulseStream::~PulseStream() {
    if (!m_loop) {
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseStream::setCorked(bool corked) {
    pa_threaded_mainloop_lock(m_loop);
    if (pa_operation* operation = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseStream::contextChanged(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
}

void PulseStream::streamChanged(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
}

// On the stream's thread: all the room the server has, filled at once.
void PulseStream::roomFreed(pa_stream* stream, size_t bytes, void* self) {
    auto* me = static_cast<PulseStream*>(self);
    while (bytes >= FrameBytes) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || size < FrameBytes) {
            return;
        }
        const size_t frames = size / FrameBytes;
        me->m_render(static_cast<float*>(data), int(frames));
        if (pa_stream_write(stream, data, frames * FrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        bytes -= frames * FrameBytes;
    }
}

} // namespace music
