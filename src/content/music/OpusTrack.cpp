// OpusTrack: libopus encodes, libogg pages, opusfile decodes; a source per file or byte string.
#include "content/music/OpusTrack.h"

#include <ogg/ogg.h>
#include <opus.h>
#include <opusfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/StreamSource.h"

namespace music {

namespace {

constexpr int kPacketFrames = 960;  // 20 ms
// The room given to the encoder for one packet; opus_encode_float never writes more than this
// limit.
constexpr int kMaxPacketBytes = 4000;

// Low byte first, as the Opus headers want it, whatever the machine's own order: 0x1234 becomes
// the bytes 34 12.
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
// The low half goes first, so 48000 (0xBB80) becomes 80 BB 00 00.
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Ogg pages into a string.
class Pages {
  public:
    // The second argument is the stream's serial number, which libogg writes into each page. The
    // stream state owns buffers that the destructor frees, which is why copying is ruled out.
    Pages() { ogg_stream_init(&stream_, 0x4f637461); }
    ~Pages() { ogg_stream_clear(&stream_); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // libogg copies the packet's bytes, so the caller may reuse its buffer at once, and the
    // const_cast leads to no write. A page comes out only when enough has gathered; the rest waits
    // for later packets or for Flush.
    void Packet(const unsigned char* data, long bytes, int64_t granule, bool last) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(data);
        p.bytes = bytes;
        // Only the first packet is marked as the beginning of the stream, so this must be read
        // before number_ is raised below.
        p.b_o_s = number_ == 0;
        p.e_o_s = last;
        p.granulepos = granule;
        p.packetno = number_++;
        ogg_stream_packetin(&stream_, &p);
        ogg_page page;
        while (ogg_stream_pageout(&stream_, &page))
            Append(page);
    }
    // Ends the page under way (the headers each end one, as the format asks).
    void Flush() {
        ogg_page page;
        // Unlike pageout, flush also gives out a page that is far from full, and returns 0 once
        // nothing is waiting.
        while (ogg_stream_flush(&stream_, &page))
            Append(page);
    }
    std::string& bytes() { return out_; }

  private:
    // The page points into the stream's own memory, which the next libogg call may reuse, so both
    // parts are copied out right away.
    void Append(const ogg_page& page) {
        out_.append(reinterpret_cast<const char*>(page.header),
                    static_cast<size_t>(page.header_len));
        out_.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
    ogg_stream_state stream_;
    std::string out_;
    int64_t number_ = 0;
};

// One decoder: an opusfile handle, read on in order.
class OpusDecoder final : public sound::Decoder {
  public:
    explicit OpusDecoder(OggOpusFile* file) : file_(file) {}
    ~OpusDecoder() override { op_free(file_); }
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    // Counts are in frames here, while opusfile takes the room left in floats and returns frames.
    // It often gives less than asked, hence the loop: asked for 2000 frames and given 960, it goes
    // on at float 1920 with room for 2080. A short result means the end or damage, and after
    // damage each later call gives 0.
    int Read(float* out, int frames) override {
        int done = 0;
        while (!broken_ && done < frames) {
            const int got = op_read_float(file_, out + done * OpusTrack::kChannels,
                                          (frames - done) * OpusTrack::kChannels, nullptr);
            if (got < 0) broken_ = true;  // a damaged page: the rest is not to be trusted
            if (got <= 0) break;
            done += got;
        }
        return done;
    }
    // The length of the whole stream without the encoder's delay; opusfile gives a negative code
    // when it cannot tell, which FromSource refuses.
    int64_t frames() const { return op_pcm_total(file_, -1); }

  private:
    OggOpusFile* file_;
    bool broken_ = false;
};

// The first `size` bytes of a file, for opusfile's reads and seeks.
struct Range {
    std::FILE* file;
    int64_t size;
};

// Makes the file look as if it ended at `size`, so the checksum behind the stream is never read as
// Ogg data. With size 1000 and position 900, a request for 512 bytes reads 100, and the next one
// returns 0, which opusfile takes as the end.
int ReadRange(void* stream, unsigned char* ptr, int bytes) {
    auto* r = static_cast<Range*>(stream);
    const int64_t at = ftello(r->file);
    if (at < 0) return -1;
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(r->size - at, 0, bytes));
    const size_t got = std::fread(ptr, 1, n, r->file);
    return got == n || std::feof(r->file) ? static_cast<int>(got) : -1;
}

int SeekRange(void* stream, opus_int64 offset, int whence) {
    auto* r = static_cast<Range*>(stream);
    int64_t to = offset;
    if (whence == SEEK_CUR) to += ftello(r->file);
    // The end is that of the range, not of the file: with size 1000 an offset of -100 goes to 900.
    // opusfile looks for the last page from there to learn the length.
    if (whence == SEEK_END) to += r->size;
    if (to < 0 || to > r->size) return -1;
    return fseeko(r->file, to, SEEK_SET);
}

// The range starts at the file's first byte, so the file's position is also the position in the
// range.
opus_int64 TellRange(void* stream) {
    return ftello(static_cast<Range*>(stream)->file);
}

// Frees the Range along with the file. Once opening succeeds, opusfile owns both and calls this
// from op_free.
int CloseRange(void* stream) {
    auto* r = static_cast<Range*>(stream);
    const int closed = std::fclose(r->file);
    delete r;
    return closed;
}

std::string Problem(int code) {
    switch (code) {
        case OP_EREAD:
            return "it cannot be read";
        case OP_ENOTFORMAT:
        case OP_EBADHEADER:
        case OP_EVERSION:
            return "it is not an Ogg Opus stream";
        default:
            return "its Ogg Opus stream is damaged (" + std::to_string(code) + ")";
    }
}

// A track kept in a file's first bytes, or in memory.
class OpusSource final : public sound::StreamSource {
  public:
    OpusSource(std::filesystem::path file, uint64_t size) : file_(std::move(file)), size_(size) {}
    explicit OpusSource(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    // Each call makes a decoder with its own position, and for a file its own handle, so several
    // can read one track independently. opusfile does not copy memory it is given: the byte string
    // has to outlive the decoders opened on it.
    std::unique_ptr<sound::Decoder> Open(std::string& error) const override {
        int code = 0;
        OggOpusFile* opened = nullptr;
        if (bytes_) {
            opened = op_open_memory(reinterpret_cast<const unsigned char*>(bytes_->data()),
                                    bytes_->size(), &code);
        } else {
            std::FILE* f = std::fopen(file_.c_str(), "rb");
            if (!f) {
                error = file_.string() + ": " + std::strerror(errno);
                return nullptr;
            }
            auto* range = new Range{f, static_cast<int64_t>(size_)};
            const OpusFileCallbacks callbacks{ReadRange, SeekRange, TellRange, CloseRange};
            opened = op_open_callbacks(range, &callbacks, nullptr, 0, &code);
            if (!opened) CloseRange(range);  // left open on failure
        }
        const std::string what = bytes_ ? std::string("the track in memory") : file_.string();
        if (!opened) {
            error = what + ": " + Problem(code);
            return nullptr;
        }
        // Read and its callers size their buffers for two channels, so another count must be
        // refused before any decoding. op_free also closes the file here.
        if (op_channel_count(opened, -1) != OpusTrack::kChannels) {
            op_free(opened);
            error = what + ": not stereo";
            return nullptr;
        }
        return std::make_unique<OpusDecoder>(opened);
    }

  private:
    std::filesystem::path file_;
    uint64_t size_ = 0;
    std::shared_ptr<const std::string> bytes_;
};

// Opens the track once to prove that it decodes, to learn its length and to decode its first part.
// That decoder is dropped on return; the clip gets the decoded head and the source itself.
platform::Result<sound::ClipRef> FromSource(std::string name,
                                            std::shared_ptr<const sound::StreamSource> source) {
    using Failure = platform::Result<sound::ClipRef>;
    std::string error;
    std::unique_ptr<sound::Decoder> opened = source->Open(error);
    if (!opened) return Failure::Fail(error);
    // frames() is not part of sound::Decoder. The cast holds because the callers pass an
    // OpusSource, whose Open makes nothing but OpusDecoder; another kind of source must not be
    // sent through here.
    auto* decoder = static_cast<OpusDecoder*>(opened.get());
    const int64_t frames = decoder->frames();
    if (frames <= 0) return Failure::Fail("'" + name + "': no length in its stream");
    // A track shorter than kHeadSeconds is held whole.
    const int64_t held =
        std::min<int64_t>(frames, static_cast<int64_t>(OpusTrack::kHeadSeconds * OpusTrack::kRate));
    std::vector<float> head(static_cast<size_t>(held * OpusTrack::kChannels));
    if (decoder->Read(head.data(), static_cast<int>(held)) != held)
        return Failure::Fail("'" + name + "': its stream ends before its first frames");
    sound::ClipRef clip = sound::Clip::Streamed(name, frames, OpusTrack::kRate,
                                                OpusTrack::kChannels, std::move(head), source);
    if (!clip) return Failure::Fail("'" + name + "': cannot be made a clip");
    return clip;
}

}  // namespace

platform::Result<std::string> OpusTrack::Encode(const std::vector<float>& stereo,
                                                const std::atomic<bool>* cancel, int bitrate) {
    using Failure = platform::Result<std::string>;
    // An odd number of samples would leave a left sample without its right one.
    if (stereo.size() % kChannels != 0) return Failure::Fail("not whole stereo frames");
    int code = 0;
    OpusEncoder* encoder = opus_encoder_create(kRate, kChannels, OPUS_APPLICATION_AUDIO, &code);
    if (!encoder) return Failure::Fail(std::string("opus: ") + opus_strerror(code));
    // Frees the encoder on each way out below, including a cancel halfway.
    const std::unique_ptr<OpusEncoder, void (*)(OpusEncoder*)> owned(encoder, opus_encoder_destroy);
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(kComplexity));
    opus_int32 delay = 0;
    // The encoder's output lags its input by this many frames. The number goes into the header for
    // players to skip, and is added to the length below.
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&delay));

    Pages pages;
    // The fields must keep this order and these widths: 8 bytes of mark, version, channels, 2 of
    // pre-skip, 4 of rate, 2 of gain and the mapping, 19 bytes in all.
    std::string head = "OpusHead";
    head += static_cast<char>(1);  // version
    head += static_cast<char>(kChannels);
    Put16(head, static_cast<uint16_t>(delay));  // pre-skip: the encoder's delay
    Put32(head, kRate);
    Put16(head, 0);                // output gain
    head += static_cast<char>(0);  // one stream, left and right
    pages.Packet(reinterpret_cast<const unsigned char*>(head.data()),
                 static_cast<long>(head.size()), 0, false);
    pages.Flush();
    std::string tags = "OpusTags";
    const std::string vendor = std::string("octaroll ") + opus_get_version_string();
    // Strings in this header carry their length in front and have no terminator.
    Put32(tags, static_cast<uint32_t>(vendor.size()));
    tags += vendor;
    Put32(tags, 0);  // no comments
    pages.Packet(reinterpret_cast<const unsigned char*>(tags.data()),
                 static_cast<long>(tags.size()), 0, false);
    pages.Flush();

    // The delay is made up for with silence at the end, so every frame comes out; the last
    // page's position says where the track ends inside its last packet.
    const int64_t frames = static_cast<int64_t>(stereo.size() / kChannels);
    const int64_t total = frames + delay;
    // Rounded up to whole packets. With 48000 frames and a delay of 312 the total is 48312, which
    // needs 51 packets; the 50 that hold the track itself would lose its last 312 frames to the
    // delay.
    const int64_t packets = (total + kPacketFrames - 1) / kPacketFrames;
    std::vector<float> pcm(static_cast<size_t>(kPacketFrames * kChannels));
    unsigned char packet[kMaxPacketBytes];
    for (int64_t p = 0; p < packets; ++p) {
        // Looked at once per 20 ms of sound, so a cancel is noticed quickly. Relaxed order is
        // enough, since the flag announces no other data.
        if (cancel && cancel->load(std::memory_order_relaxed)) return Failure::Fail("cancelled");
        const int64_t first = p * kPacketFrames;
        const int64_t have = std::clamp<int64_t>(frames - first, 0, kPacketFrames);
        // The buffer is reused, so without this the end of a partly filled packet would repeat
        // sound from the one before.
        std::fill(pcm.begin(), pcm.end(), 0.0f);
        std::copy_n(stereo.begin() + first * kChannels, have * kChannels, pcm.begin());
        const int bytes =
            opus_encode_float(encoder, pcm.data(), kPacketFrames, packet, kMaxPacketBytes);
        if (bytes < 0) return Failure::Fail(std::string("opus: ") + opus_strerror(bytes));
        const bool last = p + 1 == packets;
        // The position counts frames up to the packet's end, delay included: 960, 1920 and so on.
        // In the example above the last one says 48312 instead of 48960, so a player drops the
        // final 648 frames, skips 312 at the start and is left with exactly 48000.
        pages.Packet(packet, bytes, last ? delay + frames : first + kPacketFrames, last);
    }
    // Packets that did not fill a page are still inside libogg, and without this the end of the
    // track would be missing.
    pages.Flush();
    // bytes() returns a reference, so without the move the whole stream would be copied.
    return std::move(pages.bytes());
}

platform::Result<sound::ClipRef> OpusTrack::FromFile(std::string name,
                                                     const std::filesystem::path& file,
                                                     uint64_t size) {
    return FromSource(std::move(name), std::make_shared<OpusSource>(file, size));
}

platform::Result<sound::ClipRef> OpusTrack::FromBytes(std::string name,
                                                      std::shared_ptr<const std::string> bytes) {
    return FromSource(std::move(name), std::make_shared<OpusSource>(std::move(bytes)));
}

// Decodes from the start in steps of 3840 frames, 80 ms, taking the source to be stereo. It stops
// at the first Read that gives nothing, so a stream that breaks midway yields the frames before
// the break, not a failure; only a source that does not open fails.
platform::Result<std::vector<float>> OpusTrack::DecodeAll(const sound::StreamSource& source) {
    std::string error;
    std::unique_ptr<sound::Decoder> decoder = source.Open(error);
    if (!decoder) return platform::Result<std::vector<float>>::Fail(error);
    std::vector<float> all;
    std::vector<float> chunk(static_cast<size_t>(kPacketFrames * 4 * kChannels));
    for (;;) {
        const int got = decoder->Read(chunk.data(), kPacketFrames * 4);
        if (got <= 0) break;
        // Only the frames just read are added; the rest of the chunk may hold old sound.
        all.insert(all.end(), chunk.begin(), chunk.begin() + got * kChannels);
    }
    return all;
}

}  // namespace music
