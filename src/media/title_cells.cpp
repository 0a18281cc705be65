/*
 * Reads one title set through libdvdread. The constructor picks the set's longest title's program
 * chain and converts its palette to RGB. Other methods map listed streams to VOB stream numbers
 * through that chain and report video attributes. locate turns a time into a cell and the VOBU to
 * start from, using vobuAt's binary search over the VOBU address map and each VOBU's elapsed time.
 * readPacks then reads cells in playback order from that Start, in 64-block reads, skipping
 * non-first angles and handing each pack to a visitor. The Reader's handles and the chosen chain
 * index are shared by all methods.
 */
#include "media/title_cells.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ifo/dvdread_open.h"
#include "ifo/error.h"
#include "ifo/layout.h"
#include "ifo/longest_title.h"
#include "ifo/nav_pack.h"
#include "ifo/subpicture_fields.h"
#include "media/read_buffer.h"

namespace media {

namespace {

constexpr int kBlocksPerRead = 64;  // 128 KiB: few calls, little memory

// E.g. 0x25 gives 25.
int bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

double secondsOf(const dvd_time_t& time) {
    // The frame field's top bits choose 30000/1001 or 25 fps. E.g. at 25 fps, 01:30:15 with frame
    // 0x12 gives 3600 + 1800 + 15 + 12/25 = 5415.48 s.
    const double rate =
        (time.frame_u >> ifo::kPlaybackRateShift) == ifo::kPlaybackRate30 ? 30000.0 / 1001.0 : 25.0;
    return bcd(time.hour) * 3600.0 + bcd(time.minute) * 60.0 + bcd(time.second) +
           bcd(time.frame_u & ifo::kPlaybackFramesMask) / rate;
}

std::uint8_t clampByte(double value) {
    // Rounds to nearest, then clamps; e.g. -3.2 gives 0 and 300.4 gives 255.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Of an angle block, the first angle alone is read.
bool otherAngle(const cell_playback_t& playback) {
    // Cells whose block_type is not 1 are always read.
    return playback.block_type == 1 && playback.block_mode != 1;
}

}  // namespace

std::uint32_t rgbFromYCrCb(std::uint32_t entry) {
    // Y sits in bits 16-23, Cr in 8-15 and Cb in 0-7; both chroma values are centred on 128.
    const double y = (entry >> 16) & 0xFF;
    const double cr = ((entry >> 8) & 0xFF) - 128.0;
    const double cb = (entry & 0xFF) - 128.0;
    // ITU-R BT.601, studio range, as DVD players convert it.
    const double luma = 1.164 * (y - 16.0);
    const std::uint32_t r = clampByte(luma + 1.596 * cr);
    const std::uint32_t g = clampByte(luma - 0.813 * cr - 0.391 * cb);
    const std::uint32_t b = clampByte(luma + 2.018 * cb);
    return (r << 16) | (g << 8) | b;
}

struct TitleCells::Reader {
    dvd_reader_t* dvd = nullptr;
    ifo_handle_t* ifo = nullptr;
    // The IFO handle was opened from the reader, so it is closed first.
    ~Reader() {
        if (ifo) ifoClose(ifo);
        if (dvd) DVDClose(dvd);
    }
    // The constructor makes sure the chosen chain has a pgc, and every call with chain_ relies on
    // that.
    const pgc_t& chain(int index) const { return *ifo->vts_pgcit->pgci_srp[index].pgc; }
};

TitleCells::TitleCells(const std::string& discPath, int titleSet)
    : reader_(std::make_unique<Reader>()), titleSet_(titleSet) {
    reader_->dvd = ifo::openDvdread(discPath);
    if (!reader_->dvd) throw ifo::Error("Диск не открывается для чтения", discPath);
    reader_->ifo = ifoOpen(reader_->dvd, titleSet);
    const ifo_handle_t* ifo = reader_->ifo;
    if (!ifo || !ifo->vtsi_mat || !ifo->vts_pgcit || ifo->vts_pgcit->nr_of_pgci_srp == 0) {
        throw ifo::Error("Набор " + std::to_string(titleSet) + " не читается: нет цепочек",
                         discPath);
    }
    // The title the scan times the title set by.
    const pgcit_t& table = *ifo->vts_pgcit;
    // A null chain still gets a default entry, so the indices in timings match the chain table, as
    // the lookup below needs.
    std::vector<ifo::ChainTiming> timings;
    for (int i = 0; i < table.nr_of_pgci_srp; ++i) {
        const pgc_t* pgc = table.pgci_srp[i].pgc;
        if (!pgc) {
            timings.emplace_back();
            continue;
        }
        const dvd_time_t& time = pgc->playback_time;
        timings.push_back({(table.pgci_srp[i].entry_id & ifo::kEntryChainFlag) != 0,
                           {time.hour, time.minute, time.second, time.frame_u}});
    }
    const std::optional<std::size_t> title = ifo::longestTitle(timings);
    const pgc_t* longest = title ? table.pgci_srp[*title].pgc : nullptr;
    if (!longest || longest->nr_of_cells == 0 || !longest->cell_playback) {
        throw ifo::Error("В наборе " + std::to_string(titleSet) + " нет фильма с ячейками",
                         discPath);
    }
    // Every later method reads the chain at this index.
    chain_ = static_cast<int>(*title);
    const pgc_t& pgc = reader_->chain(chain_);
    // The palette is converted once here; palette() returns this copy.
    for (int i = 0; i < 16; ++i) palette_[i] = rgbFromYCrCb(pgc.palette[i]);
}

TitleCells::~TitleCells() = default;

int TitleCells::audioStreams() const { return reader_->ifo->vtsi_mat->nr_of_vts_audio_streams; }

int TitleCells::subtitleStreams() const { return reader_->ifo->vtsi_mat->nr_of_vts_subp_streams; }

std::optional<int> TitleCells::audioVobStream(int k) const {
    // k must lie within both the attribute count and kAudioStreams; a stream that the chain marks
    // unavailable also gives none.
    if (k < 1 || k > std::min(audioStreams(), ifo::kAudioStreams)) return std::nullopt;
    const std::uint16_t control = reader_->chain(chain_).audio_control[k - 1];
    if (!(control & ifo::kAudioAvailable)) return std::nullopt;
    return ifo::audioVobStream(control);
}

std::optional<int> TitleCells::subtitleVobStream(int k) const {
    if (k < 1 || k > std::min(subtitleStreams(), ifo::kSubpictureStreams)) return std::nullopt;
    const std::uint32_t control = reader_->chain(chain_).subp_control[k - 1];
    if (!(control & ifo::kSubpictureAvailable)) return std::nullopt;
    // The first of the fields that subpictureFields gives for this control word and aspect
    // supplies the VOB stream.
    return ifo::subpictureFields(control, wide()).front().vobStream;
}

bool TitleCells::wide() const {
    return reader_->ifo->vtsi_mat->vts_video_attr.display_aspect_ratio == ifo::kVideoAspectWide;
}

std::optional<StreamCoding> TitleCells::audioCoding(int k) const {
    // The attributes are indexed by k - 1, so k counts from 1.
    return codingOfMode(reader_->ifo->vtsi_mat->vts_audio_attr[k - 1].audio_format);
}

FrameSize TitleCells::frameSize() const {
    const video_attr_t& video = reader_->ifo->vtsi_mat->vts_video_attr;
    // Video format 1 gives 576 lines, any other 480; picture size 3 also halves the height, e.g.
    // 352×288.
    const int height = video.video_format == 1 ? 576 : 480;
    switch (video.picture_size) {
        case 1:
            return {704, height};
        case 2:
            return {352, height};
        case 3:
            return {352, height / 2};
        default:
            return {720, height};
    }
}

double TitleCells::seconds() const { return secondsOf(reader_->chain(chain_).playback_time); }

TitleCells::Vobu TitleCells::vobuAt(int cell, double offset) const {
    const cell_playback_t& playback = reader_->chain(chain_).cell_playback[cell];
    const vobu_admap_t* map = reader_->ifo->vts_vobu_admap;
    // A zero or negative offset, or no address map, starts at the cell's first sector with offset
    // 0.
    if (offset <= 0 || !map) return {playback.first_sector, 0};
    const std::uint32_t* begin = map->vobu_start_sectors;
    // last_byte counts the map's header, so the header size is taken off and the rest is read as
    // 4-byte sector numbers.
    const std::uint32_t* end = begin + (map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
    const std::uint32_t* first = std::lower_bound(begin, end, playback.first_sector);
    // This is the range of VOBUs from the cell's first sector through its last VOBU start; the
    // searches assume the map is sorted.
    const std::uint32_t* last = std::upper_bound(first, end, playback.last_vobu_start_sector);
    if (first == last) return {playback.first_sector, 0};
    // The cell's elapsed time in each VOBU's search information grows with the VOBUs: the
    // last VOBU that starts at or before `offset`, by halving.
    dvd_file_t* file = DVDOpenFile(reader_->dvd, titleSet_, DVD_READ_TITLE_VOBS);
    if (!file) return {playback.first_sector, 0};
    ifo::Bytes block(ifo::kSectorSize);
    auto elapsed = [&](std::uint32_t sector) -> std::optional<double> {
        // A failed read or a missing DSI gives no time, which the search treats like a time past
        // the offset.
        if (DVDReadBlocks(file, sector, 1, block.data()) != 1) return std::nullopt;
        try {
            dsi_t dsi;
            navRead_DSI(&dsi, block.data() + ifo::dsiStart(ifo::CheckedBytes(block, {})));
            return secondsOf(dsi.dsi_gi.c_eltm);
        } catch (const ifo::Error&) {
            return std::nullopt;  // no navigation pack where the map says
        }
    };
    // Index 0, the cell's first VOBU, is taken as time 0 without reading it. Rounding middle up
    // keeps low moving. E.g. times 0, 4, 8, 12, 16 with offset 10: middle 2 (8) sets low to 2,
    // middle 3 (12) sets high to 2, so the result is index 2 at 8 s.
    std::ptrdiff_t low = 0, high = last - first - 1;
    double lowTime = 0;
    while (low < high) {
        const std::ptrdiff_t middle = (low + high + 1) / 2;
        const std::optional<double> time = elapsed(first[middle]);
        if (time && *time <= offset) {
            low = middle;
            lowTime = *time;
        } else {
            high = middle - 1;
        }
    }
    DVDCloseFile(file);
    return {first[low], lowTime};
}

TitleCells::Start TitleCells::locate(double startSeconds) const {
    const pgc_t& pgc = reader_->chain(chain_);
    double cellStart = 0;
    // cellStart adds up the lengths of the cells that are read; other angles are skipped.
    for (int cell = 0; cell < pgc.nr_of_cells; ++cell) {
        const cell_playback_t& playback = pgc.cell_playback[cell];
        if (otherAngle(playback)) continue;
        const double length = secondsOf(playback.playback_time);
        // The last cell is also taken when the time runs past the title's end, so the VOBU search
        // runs in it.
        if (cellStart + length > startSeconds || cell + 1 == pgc.nr_of_cells) {
            const Vobu vobu = vobuAt(cell, startSeconds - cellStart);
            // E.g. a cell starting at 100 s with its VOBU at 8 s gives a Start at 108 s.
            return {cell, vobu.sector, cellStart + vobu.offset};
        }
        cellStart += length;
    }
    // When no cell is chosen, the default Start is returned.
    return {};
}

void TitleCells::readPacks(const Start& start,
                           const std::function<bool(const std::uint8_t*)>& visit,
                           const LogLine& log) const {
    const pgc_t& pgc = reader_->chain(chain_);
    dvd_file_t* file = DVDOpenFile(reader_->dvd, titleSet_, DVD_READ_TITLE_VOBS);
    if (!file) {
        log("Видеофайлы набора " + std::to_string(titleSet_) + " не открываются");
        return;
    }
    const ReadBuffer buffer(std::size_t{kBlocksPerRead} * DVD_VIDEO_LB_LEN);
    for (int cell = start.cell; cell < pgc.nr_of_cells; ++cell) {
        const cell_playback_t& playback = pgc.cell_playback[cell];
        if (otherAngle(playback)) continue;
        // Only the starting cell begins mid-cell; later cells begin at their first sector.
        std::uint32_t sector = cell == start.cell ? start.sector : playback.first_sector;
        while (sector <= playback.last_sector) {
            // At most 64 blocks, never past the cell's end; e.g. sector 1000 with last_sector 1010
            // reads 11.
            const int count = static_cast<int>(
                std::min<std::uint32_t>(kBlocksPerRead, playback.last_sector + 1 - sector));
            const ssize_t read = DVDReadBlocks(file, sector, count, buffer.data());
            // A failed read ends all reading, not just this cell, and leaves a line in the log.
            if (read <= 0) {
                log("Видеофайл набора " + std::to_string(titleSet_) +
                    " кончился раньше ячейки: сектор " + std::to_string(sector));
                DVDCloseFile(file);
                return;
            }
            for (ssize_t b = 0; b < read; ++b) {
                // A false return from visit stops the whole walk; the file is closed on every exit
                // path.
                if (!visit(buffer.data() + b * DVD_VIDEO_LB_LEN)) {
                    DVDCloseFile(file);
                    return;
                }
            }
            // The sector advances by the blocks actually read, so a short read is followed by
            // another read from where it stopped.
            sector += static_cast<std::uint32_t>(read);
        }
    }
    DVDCloseFile(file);
}

}  // namespace media
