#!/usr/bin/env bash
# Makes the game's sounds with sox into content/sounds/ as small mono .ogg files.
# Run it again after changing a recipe and commit the results; -R keeps the
# noise repeatable so an unchanged recipe gives the same file.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/content/sounds"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# sox with our common options: repeatable, mono, 22.05 kHz, low Vorbis quality.
make() {
    local name="$1"
    shift
    sox -R -n -r 22050 -c 1 -C 0 "$out/$name.ogg" "$@"
}

# Footsteps: three surfaces, four takes each so a walk does not repeat itself.
lengths=(0.16 0.18 0.15 0.2)
for i in 1 2 3 4; do
    len=${lengths[$((i - 1))]}
    # Grass: a soft brush of noise, high and airy.
    make "footstep_grass_$i" synth "$len" pinknoise gain -6 highpass $((1500 + i * 250)) lowpass 7000 \
        fade q 0.01 "$len" 0.12 gain 4
    # Concrete: a short hard tap with a low knock under it.
    sox -R -n -r 22050 -c 1 "$tmp/tap.wav" synth 0.09 whitenoise gain -6 highpass $((400 + i * 100)) lowpass 4000 \
        fade q 0.002 0.09 0.08 gain -2
    sox -R -n -r 22050 -c 1 "$tmp/knock.wav" synth 0.09 sine $((110 + i * 15)) fade q 0.002 0.09 0.085 gain -6
    sox -R -m "$tmp/tap.wav" "$tmp/knock.wav" -C 0 "$out/footstep_concrete_$i.ogg"
    # Dirt: a dull crunch, low and grainy.
    make "footstep_dirt_$i" synth "$len" brownnoise gain -6 lowpass $((900 + i * 150)) tremolo $((30 + i * 7)) 60 \
        fade q 0.01 "$len" 0.1 gain 2
done

# Doors: a creaking swing open, a closing thud, a sliding door.
make door_open synth 0.9 sawtooth 85-140 gain -6 tremolo 23 70 lowpass 1800 highpass 120 fade q 0.05 0.9 0.3 gain -1
sox -R -n -r 22050 -c 1 "$tmp/thud.wav" synth 0.35 sine 55-40 fade q 0.003 0.35 0.3 gain -3
sox -R -n -r 22050 -c 1 "$tmp/latch.wav" synth 0.35 whitenoise gain -6 lowpass 2500 fade q 0.001 0.35 0.33 gain -8
sox -R -m "$tmp/thud.wav" "$tmp/latch.wav" -C 0 "$out/door_close.ogg"
make door_slide synth 1.2 brownnoise gain -6 lowpass 700 tremolo 9 30 fade q 0.15 1.2 0.3 gain 2

# A button click.
make click synth 0.03 square 1800 fade q 0.001 0.03 0.025 gain -10

# An electrical hum that loops cleanly: 3 s holds a whole number of 50 Hz periods.
sox -R -n -r 22050 -c 1 "$tmp/h1.wav" synth 3 sine 50 gain -6
sox -R -n -r 22050 -c 1 "$tmp/h2.wav" synth 3 sine 100 gain -12
sox -R -n -r 22050 -c 1 "$tmp/h3.wav" synth 3 sine 150 gain -18
sox -R -m "$tmp/h1.wav" "$tmp/h2.wav" "$tmp/h3.wav" -C 0 "$out/hum.ogg" gain -3

ls -l "$out"
