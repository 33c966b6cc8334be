#!/usr/bin/env python3
"""Synthesises the game's sound effects and its background loop into resources/Audio.

Everything is made from sines and seeded noise, so running it again writes the same files
byte for byte (the Ogg Vorbis files with the same libvorbis). Mono 16-bit at 22050 Hz, WAV for
short effects and Ogg Vorbis for the music and the longer sounds; the music is rendered into a ring buffer, so notes
that ring past the end of the loop come back at its start and the loop has no seam.

    python3 tools/audio/generate_sounds.py [output folder]
"""

import array
import atexit
import math
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 22050
TAU = 2 * math.pi


def seconds(n):
    return int(round(n * RATE))


def lowpass(samples, cutoff):
    """One-pole low-pass; `cutoff` is a number or a function of the sample index."""
    out = []
    y = 0.0
    fixed = None if callable(cutoff) else 1 - math.exp(-TAU * cutoff / RATE)
    for i, x in enumerate(samples):
        a = fixed if fixed is not None else 1 - math.exp(-TAU * cutoff(i) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    return [x - y for x, y in zip(samples, lowpass(samples, cutoff))]


def noise(rng, n):
    return [rng.random() * 2 - 1 for _ in range(n)]


def sweep(n, start_hz, end_hz, tau, phase=0.0):
    """A sine gliding exponentially from start_hz toward end_hz with time constant tau."""
    out = []
    for i in range(n):
        t = i / RATE
        f = end_hz + (start_hz - end_hz) * math.exp(-t / tau)
        phase += TAU * f / RATE
        out.append(math.sin(phase))
    return out


def envelope(n, attack, decay):
    out = []
    for i in range(n):
        t = i / RATE
        rise = min(1.0, t / attack) if attack > 0 else 1.0
        out.append(rise * math.exp(-t / decay))
    return out


def mix(*layers):
    """Sums (gain, samples) pairs into one list as long as the longest."""
    n = max(len(s) for _, s in layers)
    out = [0.0] * n
    for gain, s in layers:
        for i, x in enumerate(s):
            out[i] += gain * x
    return out


def times(a, b):
    return [x * y for x, y in zip(a, b)]


def crackle(rng, n, density, decay, tone):
    """Sparse decaying pops, the debris of an explosion."""
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        if rng.random() < density * math.exp(-t / decay):
            amp = rng.uniform(0.3, 1.0) * math.exp(-t / decay)
            length = seconds(rng.uniform(0.002, 0.008))
            for k in range(min(length, n - i)):
                out[i + k] += amp * math.exp(-k / (length / 3 + 1)) * (rng.random() * 2 - 1)
    return lowpass(out, tone)


def finish(samples, peak, fade=0.006):
    """Scales to `peak`, fades the tail to silence and drops any DC offset."""
    mean = sum(samples) / len(samples)
    samples = [x - mean for x in samples]
    top = max(abs(x) for x in samples) or 1.0
    samples = [x * peak / top for x in samples]
    fade_n = min(seconds(fade), len(samples))
    for k in range(fade_n):
        samples[len(samples) - 1 - k] *= k / fade_n
    return samples


def write(folder, name, samples):
    """A WAV, or an Ogg Vorbis for the music and any sound of a second or more, which is most
    of the download otherwise; the mixer decodes either."""
    data = array.array("h", (max(-32767, min(32767, int(round(x * 32767)))) for x in samples))
    if sys.byteorder == "big":
        data.byteswap()
    if name == "bg_normal" or len(samples) >= RATE:
        path = folder / f"{name}.ogg"
        quality = MUSIC_QUALITY if name == "bg_normal" else EFFECT_QUALITY
        path.write_bytes(subprocess.run([str(encoder()), str(RATE), str(quality)],
                                        input=data.tobytes(), capture_output=True,
                                        check=True).stdout)
        return path
    path = folder / f"{name}.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())
    return path


# Vorbis quality (-0.1 to 1): the music is heard all game long, the explosions among others.
MUSIC_QUALITY = 0.4
EFFECT_QUALITY = 0.3
_encoder = None


def encoder():
    """encode_ogg.c built against the system's libvorbis (scripts/deps installs it) into a
    temporary folder, once a run. Its bytes depend on that libvorbis: the committed files come
    from Debian 12's on x86-64."""
    global _encoder
    if _encoder is None:
        folder = Path(tempfile.mkdtemp(prefix="gunsight-encode-ogg-"))
        atexit.register(shutil.rmtree, folder, True)
        _encoder = folder / "encode_ogg"
        subprocess.run(["cc", "-O2", "-o", str(_encoder), str(Path(__file__).with_name("encode_ogg.c")),
                        "-lvorbisenc", "-lvorbis", "-logg", "-lm"], check=True)
    return _encoder


# Effects ---------------------------------------------------------------------------------


def button(rng):
    n = seconds(0.07)
    tick = times(sweep(n, 2600, 1500, 0.01), envelope(n, 0.0005, 0.012))
    body = times(sweep(n, 1300, 900, 0.02), envelope(n, 0.001, 0.02))
    snap = times(highpass(noise(rng, n), 3000), envelope(n, 0.0002, 0.002))
    return finish(mix((0.7, tick), (0.35, body), (0.5, snap)), 0.7)


def gunshot(rng, length, bright, body_hz, decay):
    n = seconds(length)
    burst = highpass(lowpass(noise(rng, n), bright), 250)
    burst = times(burst, envelope(n, 0.0008, decay))
    thump = times(sweep(n, body_hz * 2.2, body_hz, 0.015), envelope(n, 0.001, decay * 1.3))
    return mix((1.0, burst), (0.6, thump))


def player_shoot(rng):
    # Fired twice every 0.2 s for as long as the sight is on target: short and not harsh.
    return finish(gunshot(rng, 0.13, 3800, 70, 0.022), 0.75)


def enemy_shoot(rng):
    # Darker and a little longer than the player's guns, so the two are told apart.
    shot = gunshot(rng, 0.2, 1900, 52, 0.04)
    ring = times(sweep(len(shot), 420, 380, 0.1), envelope(len(shot), 0.001, 0.05))
    return finish(mix((1.0, shot), (0.12, ring)), 0.75)


def explosion(rng, length, start_cut, end_cut, decay, boom_hz, boom_decay, debris, crack=0.0):
    n = seconds(length)
    cut_tau = length / 3

    def cutoff(i):
        return end_cut + (start_cut - end_cut) * math.exp(-(i / RATE) / cut_tau)

    roar = lowpass(lowpass(noise(rng, n), cutoff), cutoff)
    roar = times(roar, envelope(n, 0.004, decay))
    boom = times(sweep(n, boom_hz * 2.5, boom_hz, 0.08), envelope(n, 0.002, boom_decay))
    layers = [(1.0, roar), (0.9, boom), (debris, crackle(rng, n, 0.004, decay, 2500))]
    if crack:
        snap = times(highpass(noise(rng, n), 1500), envelope(n, 0.0005, 0.012))
        layers.append((crack, snap))
    return mix(*layers)


def enemy_explod(rng):
    return finish(explosion(rng, 1.4, 3200, 180, 0.35, 38, 0.3, 0.5), 0.9)


def target_land_explod(rng):
    return finish(explosion(rng, 1.1, 2600, 250, 0.28, 45, 0.22, 0.9), 0.9)


def target_oil_explod(rng):
    # The biggest blast: a deep boom, then burning fuel that roars on and slowly dies down.
    n = seconds(2.0)
    blast = explosion(rng, 2.0, 2400, 140, 0.45, 30, 0.45, 0.6)
    fire = lowpass(lowpass(noise(rng, n), 420), 420)
    flicker = [0.7 + 0.3 * math.sin(TAU * 5.3 * i / RATE) * math.sin(TAU * 1.7 * i / RATE)
               for i in range(n)]
    fire = times(times(fire, flicker), envelope(n, 0.12, 0.7))
    return finish(mix((1.0, blast), (1.4, fire)), 0.92)


def missile_explod(rng):
    return finish(explosion(rng, 0.9, 4200, 300, 0.2, 55, 0.16, 0.5, crack=0.8), 0.9)


def player_on_hit(rng):
    n = seconds(0.36)
    thud = times(sweep(n, 150, 48, 0.03), envelope(n, 0.001, 0.08))
    knock = times(lowpass(noise(rng, n), 900), envelope(n, 0.0005, 0.03))
    clank = mix(*[(g, times(sweep(n, f, f * 0.98, 0.2), envelope(n, 0.0005, d)))
                  for f, g, d in ((523, 0.5, 0.07), (1337, 0.3, 0.05), (2171, 0.2, 0.035))])
    return finish(mix((1.0, thud), (0.6, knock), (0.35, clank)), 0.85)


EFFECTS = {
    "button": button,
    "playerShoot": player_shoot,
    "enemyShoot": enemy_shoot,
    "enemyExplod": enemy_explod,
    "targetLandExplod": target_land_explod,
    "targetOilExplod": target_oil_explod,
    "missileExplod": missile_explod,
    "playerOnHit": player_on_hit,
}


# Music -----------------------------------------------------------------------------------

BPM = 120
BEAT = 60 / BPM
BARS = 8
LOOP = seconds(BARS * 4 * BEAT)

# One bar each, A minor, ending on the dominant so the loop falls back onto its first bar.
PROGRESSION = [
    ("A", (57, 60, 64)),
    ("F", (53, 57, 60)),
    ("C", (48, 52, 55)),
    ("G", (55, 59, 62)),
    ("A", (57, 60, 64)),
    ("F", (53, 57, 60)),
    ("G", (55, 59, 62)),
    ("E", (52, 56, 59)),
]


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


class Ring:
    def __init__(self, n):
        self.samples = [0.0] * n

    def add(self, start, samples, gain):
        n = len(self.samples)
        for k, x in enumerate(samples):
            self.samples[(start + k) % n] += gain * x


def tone(freq, length, harmonics, attack, decay, release=0.02):
    """Additive tone with per-harmonic weights, an attack, an exponential decay and a release."""
    n = seconds(length + release)
    held = seconds(length)
    out = []
    for i in range(n):
        t = i / RATE
        amp = min(1.0, t / attack) * math.exp(-t / decay)
        if i >= held:
            amp *= max(0.0, 1 - (i - held) / max(1, n - held))
        v = 0.0
        for h, w in harmonics:
            if freq * h < RATE / 2:
                v += w * math.sin(TAU * freq * h * t)
        out.append(amp * v)
    return out


def kick():
    n = seconds(0.3)
    return times(sweep(n, 160, 45, 0.03), envelope(n, 0.001, 0.12))


def snare(rng):
    n = seconds(0.2)
    body = times(sweep(n, 240, 180, 0.02), envelope(n, 0.001, 0.05))
    hiss = times(highpass(lowpass(noise(rng, n), 6000), 900), envelope(n, 0.001, 0.06))
    return mix((0.5, body), (0.8, hiss))


def hat(rng):
    n = seconds(0.05)
    return times(highpass(noise(rng, n), 6000), envelope(n, 0.0005, 0.012))


def bg_normal(rng):
    ring = Ring(LOOP)
    bar = seconds(4 * BEAT)
    eighth = BEAT / 2
    sixteenth = BEAT / 4
    kick_s, snare_s = kick(), snare(rng)
    hats = [hat(rng) for _ in range(4)]
    bass_harm = [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.1)]
    lead_harm = [(1, 1.0), (3, 0.3), (5, 0.12)]
    pad_harm = [(1, 1.0), (2, 0.2), (3, 0.08)]
    arp_shape = [0, 1, 2, 1, 0, 1, 2, 3, 0, 1, 2, 1, 0, 2, 1, 3]
    for b, (_, chord) in enumerate(PROGRESSION):
        start = b * bar
        root = chord[0] - 12
        for e in range(8):
            note = root + (12 if e % 4 == 3 else 0)
            ring.add(start + seconds(e * eighth), tone(hz(note), eighth * 0.8, bass_harm,
                                                        0.004, 0.18), 0.32)
        voicing = list(chord) + [chord[0] + 12]
        for s, step in enumerate(arp_shape):
            note = voicing[step] + 12
            accent = 1.0 if s % 4 == 0 else 0.7
            ring.add(start + seconds(s * sixteenth),
                     tone(hz(note), sixteenth * 0.9, lead_harm, 0.003, 0.09), 0.10 * accent)
        for note in chord:
            ring.add(start, tone(hz(note), 4 * BEAT - 0.05, pad_harm, 0.25, 3.0, 0.3), 0.07)
        for beat in range(4):
            ring.add(start + seconds(beat * BEAT), kick_s, 0.55)
            if beat in (1, 3):
                ring.add(start + seconds(beat * BEAT), snare_s, 0.3)
        for e in range(8):
            ring.add(start + seconds(e * eighth), hats[e % 4], 0.12 if e % 2 else 0.07)
    # A gentle saturation evens out the peaks where the drums land on a loud note.
    soft = [math.tanh(1.4 * x) for x in ring.samples]
    top = max(abs(x) for x in soft) or 1.0
    # Quieter than the effects, which must be heard over it.
    return [x * 0.55 / top for x in soft]


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parents[2] / "resources" / "Audio")
    folder.mkdir(parents=True, exist_ok=True)
    for index, (name, make) in enumerate(EFFECTS.items()):
        print(write(folder, name, make(random.Random(1000 + index))))
    print(write(folder, "bg_normal", bg_normal(random.Random(2000))))


if __name__ == "__main__":
    main()
