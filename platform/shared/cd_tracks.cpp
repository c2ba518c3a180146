#include "platform/shared/cd_tracks.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/shared/confined_files.h"
#include "platform/shared/utf8_file.h"

namespace fs = std::filesystem;

namespace {

// Unit of every sf_readf_short call and of the worker's handover to the ring. It must stay at or
// below kRingFrames, or the worker would never see room for a chunk. 4096 frames last about 93 ms
// at 44100 Hz.
constexpr size_t kChunkFrames = 4096;
constexpr size_t kRingFrames = 44100;  // one second ahead of the callback

// The cast matters: std::tolower is undefined for a negative char, which a byte above 0x7F can be.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsDirectory(const std::string& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(PathOfUtf8(p), ec);
}

// trackNN, trackN, track_NN, track_N: the number, or 0.
int TrackNumberOf(const std::string& stem) {
    // "Track_07" becomes "track_07": i steps over the underscore to 6, two digits remain and n is
    // 7. "track" and "track_" leave no digits and "track123" leaves three, so they give 0.
    // "track00" gives 0 too, which the caller skips like any name that is no track.
    std::string s = Lower(stem);
    if (s.rfind("track", 0) != 0) return 0;
    size_t i = 5;
    if (i < s.size() && s[i] == '_') ++i;
    size_t digits = s.size() - i;
    if (digits < 1 || digits > 2) return 0;
    int n = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

}  // namespace

// Asks the installed library at run time, so the answer follows its build. Ogg is a container
// format and Opus a subtype inside it, which is why "opus" needs both flags. The order of the
// result gives no preference between files; ScanTrackFolder only looks extensions up in it.
std::vector<std::string> SupportedTrackExtensions() {
    bool wav = false, flac = false, ogg = false, opus = false, mp3 = false;
    int majors = 0, subtypes = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majors, sizeof majors);
    for (int i = 0; i < majors; ++i) {
        SF_FORMAT_INFO info{};
        // The field carries the index into the call and the format code out of it.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0) continue;
        int major = info.format & SF_FORMAT_TYPEMASK;
        wav |= major == SF_FORMAT_WAV;
        flac |= major == SF_FORMAT_FLAC;
        ogg |= major == SF_FORMAT_OGG;
#ifdef SF_FORMAT_MPEG
        mp3 |= major == SF_FORMAT_MPEG;
#endif
    }
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &subtypes, sizeof subtypes);
    for (int i = 0; i < subtypes; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) != 0) continue;
#ifdef SF_FORMAT_OPUS
        opus |= (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
#endif
    }
    std::vector<std::string> out;
    if (ogg) out.push_back("ogg");
    if (ogg && opus) out.push_back("opus");
    if (flac) out.push_back("flac");
    if (wav) out.push_back("wav");
    if (mp3) out.push_back("mp3");
    return out;
}

std::vector<std::string> TrackFolders(const std::string& cdDir, const std::string& gameDir,
                                      const std::string& label) {
    std::vector<std::string> out;
    if (!cdDir.empty()) out.push_back(cdDir);
    fs::path game = gameDir.empty() ? fs::path(".") : PathOfUtf8(gameDir);
    // A label is a volume name, never a path.
    if (!label.empty() && label.find_first_of("/\\") == std::string::npos && label != "." &&
        label != "..")
        out.push_back(Utf8OfPath(game / "cd" / PathOfUtf8(label)));
    out.push_back(Utf8OfPath(game / "cd"));
    out.push_back(Utf8OfPath(game));
    return out;
}

namespace {

// The playlist's bytes, read below the track folder (never a FIFO, never
// more than any playlist needs).
std::string ReadPlaylist(int folderFd, const std::string& name) {
    // 1 MiB, tested after each append, so the text can pass it by less than one buffer. A longer
    // file is cut there, not rejected.
    constexpr size_t kLargestPlaylist = 1u << 20;
    OpenResult r = OpenRegularFileBeneath(folderFd, name);
    std::string text;
    if (!r.fd) return text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(r.fd.Get(), buf, sizeof buf);
        // A signal that interrupts the read is no end of file; any other error keeps what was read
        // so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
        if (text.size() > kLargestPlaylist) break;
    }
    return text;
}

// A playlist line names a file in the track folder as a game names its files:
// '\' or '/' between folders, never an absolute name nor a ".." component.
bool StaysInFolder(const std::string& name) {
    // The caller has already turned '\' into '/', so "\music" is caught as absolute here. The
    // colon test catches drive names such as "C:music".
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return false;
    size_t start = 0;
    // Compares whole components: "cd/../x" fails at its second one, while "..x" passes. Each round
    // moves start past the slash found, or to size + 1 after the last component, which ends the
    // loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0) return false;
        start = slash + 1;
    }
    return true;
}

}  // namespace

TrackList ScanTrackFolder(const std::string& folder) {
    TrackList list;
    list.folder = folder;
    if (!IsDirectory(folder)) return list;
    UniqueFd folderFd = OpenFolder(folder);
    if (!folderFd) return list;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(PathOfUtf8(folder), ec))
        if (e.is_regular_file(ec)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& p : entries) {
        if (Lower(Utf8OfPath(p.filename())) != "playlist.txt") continue;
        std::string text = ReadPlaylist(folderFd.Get(), Utf8OfPath(p.filename()));
        std::vector<std::string> files;
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            size_t eol = text.find('\n', lineStart);
            if (eol == std::string::npos) eol = text.size();
            std::string line = text.substr(lineStart, eol - lineStart);
            lineStart = eol + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            size_t start = line.find_first_not_of(' ');
            line = start == std::string::npos ? std::string() : line.substr(start);
            if (line.empty() || line == "-") {
                files.emplace_back();
                continue;
            }
            std::string name = line;
            std::replace(name.begin(), name.end(), '\\', '/');
            const size_t track = files.size() + 1;
            if (!StaysInFolder(name)) {
                std::fprintf(stderr,
                             "vomarin: %s: \"%s\" names a file outside the track folder; track "
                             "%02zu is a data track\n",
                             Utf8OfPath(p).c_str(), line.c_str(), track);
                files.emplace_back();
                continue;
            }
            OpenResult r = OpenRegularFileBeneath(folderFd.Get(), name);
            if (!r.fd && r.refusal != Refusal::Missing)
                std::fprintf(stderr, "vomarin: %s: \"%s\" %s; track %02zu is a data track\n",
                             Utf8OfPath(p).c_str(), line.c_str(),
                             r.refusal == Refusal::Outside ? "leads outside the track folder"
                                                           : DescribeRefusal(r.refusal),
                             track);
            files.push_back(r.fd ? Utf8OfPath(PathOfUtf8(folder) / PathOfUtf8(name))
                                 : std::string());
        }
        while (!files.empty() && files.back().empty()) files.pop_back();
        list.files = std::move(files);
        return list;
    }
    std::vector<std::string> exts = SupportedTrackExtensions();
    for (const fs::path& p : entries) {
        std::string ext = Lower(Utf8OfPath(p.extension()));
        if (ext.empty() || std::find(exts.begin(), exts.end(), ext.substr(1)) == exts.end())
            continue;
        int n = TrackNumberOf(Utf8OfPath(p.stem()));
        if (n <= 0) continue;
        // A track is a file of the folder: a link leading elsewhere is none.
        if (!OpenRegularFileBeneath(folderFd.Get(), Utf8OfPath(p.filename())).fd) continue;
        if (list.files.size() < size_t(n)) list.files.resize(size_t(n));
        if (list.files[size_t(n - 1)].empty()) list.files[size_t(n - 1)] = Utf8OfPath(p);
    }
    return list;
}

// Folders are not merged: tracks missing from the chosen one are not sought in the later ones.
TrackList FindTracks(const std::vector<std::string>& folders) {
    for (const std::string& f : folders) {
        TrackList list = ScanTrackFolder(f);
        if (!list.files.empty()) return list;
    }
    return {};
}

std::vector<std::string> DescribeTracks(const TrackList& tracks) {
    std::vector<std::string> out;
    if (tracks.files.empty()) {
        out.push_back("no CD tracks found");
        return out;
    }
    out.push_back("folder " + tracks.folder);
    for (size_t i = 0; i < tracks.files.size(); ++i) {
        char num[24];
        std::snprintf(num, sizeof num, "%02zu ", i + 1);
        out.push_back(num + (tracks.files[i].empty()
                                 ? std::string("(data track)")
                                 : Utf8OfPath(PathOfUtf8(tracks.files[i]).filename())));
    }
    return out;
}

// One track file decoded in chunks into 44100 Hz stereo frames, linear
// interpolation when the file has another rate.
class TrackDecoder {
public:
    // `path` is a file of the track folder `folder`; it is opened below it.
    static std::unique_ptr<TrackDecoder> Open(const std::string& folder, const std::string& path) {
        UniqueFd folderFd = OpenFolder(folder);
        const std::string relative =
            Utf8OfPath(PathOfUtf8(path).lexically_relative(PathOfUtf8(folder)));
        if (!folderFd || relative.empty() || relative.starts_with("..")) return nullptr;
        OpenResult r = OpenRegularFileBeneath(folderFd.Get(), relative);
        if (!r.fd) return nullptr;
        SF_INFO info{};
        // The decoder keeps the descriptor and closes it after libsndfile is done.
        SNDFILE* f = sf_open_fd(r.fd.Get(), SFM_READ, &info, SF_FALSE);
        if (f == nullptr) return nullptr;
        if (info.channels < 1 || info.samplerate < 1) {
            sf_close(f);
            return nullptr;
        }
        auto d = std::unique_ptr<TrackDecoder>(new TrackDecoder(f, info));
        d->fd_ = std::move(r.fd);
        return d;
    }
    ~TrackDecoder() { sf_close(file_); }

    // Moves to where reading `frames` output frames would have led, without
    // decoding them, in a file whose seek is exact (uncompressed samples,
    // FLAC): the source frame and the fraction of the resampler are those the
    // reads would reach, so what follows is the same sample for sample. False
    // (nothing moved) for other files and for a place at or past the end;
    // those are decoded up to it instead.
    bool SeekOutput(uint64_t frames) {
        if (!exactSeek_ || pos_ != 0 || bufFrames_ != 0) return false;
        const unsigned __int128 at = static_cast<unsigned __int128>(frames) * step_;
        const unsigned __int128 source = at >> 32;
        if (source >= static_cast<unsigned __int128>(totalFrames_)) return false;
        if (sf_seek(file_, sf_count_t(source), SEEK_SET) != sf_count_t(source)) return false;
        pos_ = uint64_t(at) & 0xFFFFFFFFu;
        return true;
    }

    // Writes up to `frames` frames; fewer only at the end of the track.
    size_t Read(int16_t* out, size_t frames) {
        // pos_ is a position in buf_ with 32 integer and 32 fraction bits; i is the source frame
        // and frac the top 16 fraction bits. A 22050 Hz file steps by 0.5, so source samples 100
        // and 200 give 100, 150, 200.
        size_t n = 0;
        while (n < frames) {
            uint64_t i = pos_ >> 32;
            int32_t frac = int32_t((pos_ >> 16) & 0xFFFF);
            // Between two frames the next one is needed as well, so i + 2 frames must be buffered;
            // on an exact frame i + 1 will do.
            uint64_t need = frac != 0 ? i + 2 : i + 1;
            if (need > bufFrames_) {
                if (!eof_) {
                    // Refill shifts the buffer and pos_, so i and frac must be computed anew. It
                    // either adds frames or sets eof_, which keeps the loop from spinning.
                    Refill(i);
                    continue;
                }
                if (i >= bufFrames_) break;
                frac = 0;  // the last frame holds
            }
            const int16_t* a = &buf_[size_t(i) * 2];
            int32_t l = a[0], r = a[1];
            if (frac != 0) {
                // With 100 and 200 and frac 0x8000, (100 * 32768) >> 16 is 50, giving 150.
                l += int32_t((int64_t(a[2] - a[0]) * frac) >> 16);
                r += int32_t((int64_t(a[3] - a[1]) * frac) >> 16);
            }
            out[2 * n] = int16_t(l);
            out[2 * n + 1] = int16_t(r);
            ++n;
            pos_ += step_;
        }
        return n;
    }

private:
    TrackDecoder(SNDFILE* f, const SF_INFO& info)
        : file_(f),
          channels_(info.channels),
          step_((uint64_t(uint32_t(info.samplerate)) << 32) / SoundMixer::kOutputRate),
          totalFrames_(info.frames),
          exactSeek_(info.seekable && SeeksExactly(info.format)) {}

    // Formats whose seek lands on the very sample: plain samples in any
    // container, and FLAC. Lossy codecs may land near it only.
    static bool SeeksExactly(int format) {
        if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) return true;
        switch (format & SF_FORMAT_SUBMASK) {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_PCM_16:
            case SF_FORMAT_PCM_24:
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
            case SF_FORMAT_DOUBLE:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW:
                return true;
            default:
                return false;
        }
    }

    // Moves the frames from keepFrom on to the front, rebases pos_ and appends a chunk. With 4096
    // frames buffered and keepFrom 4095, one frame is kept and the new chunk makes 4097.
    void Refill(uint64_t keepFrom) {
        size_t keep = keepFrom < bufFrames_ ? size_t(bufFrames_ - keepFrom) : 0;
        if (keep > 0)
            std::memmove(buf_.data(), &buf_[size_t(keepFrom) * 2], keep * 2 * sizeof(int16_t));
        // At high source rates the position can lie past the buffer. With 4096 frames and keepFrom
        // 4098, only 4096 is subtracted, so the remaining 2 skip into the next chunk.
        pos_ -= uint64_t(std::min<uint64_t>(keepFrom, bufFrames_)) << 32;
        bufFrames_ = keep;
        raw_.resize(kChunkFrames * size_t(channels_));
        sf_count_t got = sf_readf_short(file_, raw_.data(), sf_count_t(kChunkFrames));
        // A read error ends the track just as its real end does; the kept frames remain playable.
        if (got <= 0) {
            eof_ = true;
            return;
        }
        buf_.resize((bufFrames_ + size_t(got)) * 2);
        for (sf_count_t f = 0; f < got; ++f) {
            // Mono goes to both sides; of more than two channels the first two are used.
            const int16_t* s = &raw_[size_t(f) * size_t(channels_)];
            buf_[(bufFrames_ + size_t(f)) * 2] = s[0];
            buf_[(bufFrames_ + size_t(f)) * 2 + 1] = channels_ >= 2 ? s[1] : s[0];
        }
        bufFrames_ += size_t(got);
    }

    SNDFILE* file_;
    UniqueFd fd_;  // closed after the destructor's sf_close
    int channels_;
    uint64_t step_;
    sf_count_t totalFrames_;
    bool exactSeek_;
    uint64_t pos_ = 0;
    std::vector<int16_t> raw_;
    std::vector<int16_t> buf_;
    uint64_t bufFrames_ = 0;
    bool eof_ = false;
};

CdTracks::CdTracks(SoundMixer& mixer, Mode mode, std::string cdDir, std::string gameDir)
    : mixer_(mixer), mode_(mode), cdDir_(std::move(cdDir)), gameDir_(std::move(gameDir)) {
    if (mode_ == Mode::Threaded) {
        // The ring must have its size before the thread starts. Synchronous mode has neither.
        ring_.assign(kRingFrames * 2, 0);
        worker_ = std::thread([this] { Worker(); });
    }
}

// The stream leaves the mixer before the worker is told to quit. Setting quit_ under the lock
// keeps the worker from missing the wake-up, and the join must come before the members it uses are
// destroyed.
CdTracks::~CdTracks() {
    Close();
    {
        std::lock_guard g(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool CdTracks::Open(const std::string& label) {
    // A folder without tracks is a drive without a disc: the device opens and
    // reports no tracks, so the game plays no music and shows no box.
    tracks_ = FindTracks(TrackFolders(cdDir_, gameDir_, label));
    open_ = true;
    mixer_.SetStream(this);
    return true;
}

bool CdTracks::Close() {
    if (!open_) return true;
    // Must precede clearing open_, because Stop does nothing on a closed device.
    Stop();
    mixer_.SetStream(nullptr);
    open_ = false;
    return true;
}

int CdTracks::TrackCount() {
    return open_ ? int(tracks_.files.size()) : 0;
}

bool CdTracks::IsAudioTrack(int track) {
    return open_ && track >= 1 && size_t(track) <= tracks_.files.size() &&
           !tracks_.files[size_t(track - 1)].empty();
}

// The caller holds lock_. The ring is emptied by its indexes alone, and lastCompletion_ survives.
void CdTracks::ResetLocked() {
    ++generation_;
    active_ = false;
    ended_ = false;
    ringRead_ = ringFill_ = 0;
    played_ = 0;
    notices_.clear();  // a stopped or superseded play posts no successful notice
}

bool CdTracks::Play(int track) {
    return PlayFrom(track, 0);
}

bool CdTracks::PlayFrom(int track, uint64_t frames) {
    if (!IsAudioTrack(track)) return false;  // a data track cannot be played
    std::unique_ptr<TrackDecoder> d =
        TrackDecoder::Open(tracks_.folder, tracks_.files[size_t(track - 1)]);
    if (!d) return false;
    // Sought, or else decoded and dropped: the same frames the mixer would
    // have taken, so the resumed track continues sample for sample.
    std::vector<int16_t> scratch(kChunkFrames * 2);
    for (uint64_t left = d->SeekOutput(frames) ? 0 : frames; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, kChunkFrames));
        size_t got = d->Read(scratch.data(), n);
        if (got < n) return false;  // the track is shorter than the position
        left -= got;
    }
    {
        std::lock_guard dg(decodeLock_);
        decoder_ = std::move(d);
        std::lock_guard g(lock_);
        ResetLocked();
        active_ = true;
        played_ = frames;
    }
    wake_.notify_all();
    return true;
}

bool CdTracks::Stop() {
    if (!open_) return false;
    // Waits for a chunk being decoded, so the decoder is not destroyed while the worker reads from
    // it.
    std::lock_guard dg(decodeLock_);
    decoder_.reset();
    std::lock_guard g(lock_);
    ResetLocked();
    return true;
}

bool CdTracks::IsPlaying() {
    std::lock_guard g(lock_);
    return active_;
}

size_t CdTracks::Pull(int16_t* out, size_t frames, uint64_t firstFrame) {
    if (mode_ == Mode::Synchronous) {
        std::lock_guard dg(decodeLock_);
        std::lock_guard g(lock_);
        if (!active_ || !decoder_) return 0;
        size_t got = decoder_->Read(out, frames);
        played_ += got;
        // Read falls short only at the end of the track, so this is the completion.
        if (got < frames) {
            active_ = false;
            lastCompletion_ = firstFrame + got;
            notices_.push_back(lastCompletion_);
        }
        return got;
    }
    // Takes only lock_, which the worker does not hold while decoding, so the audio callback is
    // not held up by a slow file.
    std::lock_guard g(lock_);
    if (!active_) return 0;
    size_t n = std::min(frames, ringFill_);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = ring_[ringRead_ * 2];
        out[2 * i + 1] = ring_[ringRead_ * 2 + 1];
        ringRead_ = (ringRead_ + 1) % kRingFrames;
    }
    ringFill_ -= n;
    played_ += n;
    // A short ring alone means the worker is behind, and the play goes on. With ended_ set it is
    // the end: firstFrame 88200 and n 200 record 88400. A track that exactly fills a pull
    // completes on the next one, with n = 0.
    if (n < frames && ended_) {
        active_ = false;
        lastCompletion_ = firstFrame + n;
        notices_.push_back(lastCompletion_);
    }
    // The worker fills whole chunks: it is only woken once one fits.
    if (kRingFrames - ringFill_ >= kChunkFrames) wake_.notify_one();
    return n;
}

void CdTracks::Worker() {
    std::vector<int16_t> chunk(kChunkFrames * 2);
    for (;;) {
        uint64_t gen;
        {
            std::unique_lock g(lock_);
            auto wanted = [&] {
                return active_ && !ended_ && kRingFrames - ringFill_ >= kChunkFrames;
            };
            // Woken by a play, by every pull that makes room and by the end:
            // nothing else changes what it waits for, so an idle worker sleeps.
            wake_.wait(g, [&] { return quit_ || wanted(); });
            if (quit_) return;
            if (!wanted()) continue;
            gen = generation_;
        }
        // lock_ has been released by now. Taking this lock while holding it would reverse the
        // order used by PlayFrom and Stop and could deadlock.
        std::lock_guard dg(decodeLock_);
        if (!decoder_) continue;
        size_t got = decoder_->Read(chunk.data(), kChunkFrames);
        std::lock_guard g(lock_);
        if (gen != generation_) continue;  // stopped or replaced meanwhile
        // First free slot: read index 43000 with 3000 filled gives 46000 % 44100 = 1900. The chunk
        // fits because room was checked above, this thread alone adds frames, and pulls only make
        // more room.
        size_t at = (ringRead_ + ringFill_) % kRingFrames;
        for (size_t i = 0; i < got; ++i) {
            ring_[at * 2] = chunk[i * 2];
            ring_[at * 2 + 1] = chunk[i * 2 + 1];
            at = (at + 1) % kRingFrames;
        }
        ringFill_ += got;
        // A short chunk is the last one; the flag stops further decoding while Pull drains the
        // rest.
        if (got < kChunkFrames) ended_ = true;
    }
}

void CdTracks::DeliverNotices() {
    std::vector<uint64_t> due;
    {
        std::lock_guard g(lock_);
        // Taken out under the lock but delivered without it, so onComplete may start or stop a
        // track, which needs the same non-recursive mutex.
        due.swap(notices_);
    }
    for (size_t i = 0; i < due.size(); ++i)
        if (onComplete) onComplete(kDeviceId);
}

// Counts frames handed to the mixer, not those decoded ahead, and includes the offset given to
// PlayFrom.
uint64_t CdTracks::FramesPlayed() {
    std::lock_guard g(lock_);
    return active_ ? played_ : 0;
}

// Stays 0 until a track has run to its end; stopping one does not change it.
uint64_t CdTracks::LastCompletionFrame() const {
    std::lock_guard g(lock_);
    return lastCompletion_;
}
