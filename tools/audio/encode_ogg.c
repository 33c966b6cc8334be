/* Encodes mono 16-bit PCM (raw, little-endian, on standard input) as Ogg Vorbis on standard
 * output, the same bytes on every run: a fixed stream serial number, a fixed quality and no
 * comments beyond the vendor string libvorbis writes. generate_sounds.py builds and runs it.
 *
 *     encode_ogg RATE QUALITY < samples.raw > sound.ogg
 */

#include <vorbis/vorbisenc.h>

#include <stdio.h>
#include <stdlib.h>

/* kBlock counts samples, so one read takes up to 2048 bytes. */
enum { kSerial = 0x47534e44, kBlock = 1024 };

/* The page points into memory owned by the stream, so it has to be written before the next page is
   requested. */
static void writePage(const ogg_page* page) {
    fwrite(page->header, 1, (size_t)page->header_len, stdout);
    fwrite(page->body, 1, (size_t)page->body_len, stdout);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: encode_ogg RATE QUALITY < samples.raw > sound.ogg\n");
        return 2;
    }
    const long rate = strtol(argv[1], NULL, 10);
    const float quality = strtof(argv[2], NULL);

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        fprintf(stderr, "encode_ogg: libvorbis refused rate %ld quality %g\n", rate, quality);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    ogg_packet header, commentHeader, codeHeader;
    /* Vorbis requires these three packets first and in this order, since a decoder cannot be set
       up without them. */
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    /* Flushing forces out a partly filled page, so the audio starts on a new page as the format
       demands. */
    while (ogg_stream_flush(&stream, &page))
        writePage(&page);

    unsigned char bytes[kBlock * 2];
    int ended = 0;
    while (!ended) {
        /* Counts whole samples; an odd last byte is dropped. */
        const size_t got = fread(bytes, 2, kBlock, stdin);
        if (got == 0) {
            /* Zero marks the end of input: the encoder releases its remaining blocks and flags the
               last packet, which finally sets ended. */
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, (int)got);
            /* Joining the bytes by hand works on any host byte order. Bytes 00 80 give 0x8000, as
               a short -32768, hence -1.0. */
            for (size_t i = 0; i < got; ++i)
                buffer[0][i] = (short)(bytes[2 * i] | bytes[2 * i + 1] << 8) / 32768.0f;
            vorbis_analysis_wrote(&dsp, (int)got);
        }
        /* One read may complete no block or several. */
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, NULL);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page)) {
                    writePage(&page);
                    ended = ogg_page_eos(&page);
                }
            }
        }
    }

    /* Cleared in reverse order of set-up, because the block refers to dsp and dsp to info. */
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return fflush(stdout) == 0 ? 0 : 1;
}
