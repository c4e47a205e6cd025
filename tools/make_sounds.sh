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

# The store. Ambience loops: lengths hold whole periods of their hums so the
# loop point does not click.
sox -R -n -r 22050 -c 1 "$tmp/wind.wav" synth 6 brownnoise gain -6 lowpass 500 tremolo 0.35 40 gain -6
sox -R -n -r 22050 -c 1 "$tmp/crickets.wav" synth 6 sine 4400 tremolo 18 90 tremolo 0.5 80 gain -30
sox -R -m "$tmp/wind.wav" "$tmp/crickets.wav" -C 0 "$out/ambience_outside.ogg" fade q 0.2 6 0.2
sox -R -n -r 22050 -c 1 "$tmp/f1.wav" synth 4 sine 60 gain -12
sox -R -n -r 22050 -c 1 "$tmp/f2.wav" synth 4 sine 120 gain -22
sox -R -n -r 22050 -c 1 "$tmp/f3.wav" synth 4 pinknoise lowpass 1200 gain -32
sox -R -m "$tmp/f1.wav" "$tmp/f2.wav" "$tmp/f3.wav" -C 0 "$out/ambience_inside.ogg" gain -4
# The power going: the generator winding down, then one heavy switch-off per step.
make generator_off synth 2.6 sawtooth 110-18 gain -6 lowpass 900 fade q 0.02 2.6 1.2 gain -4
sox -R -n -r 22050 -c 1 "$tmp/clunk.wav" synth 0.3 sine 75-38 fade q 0.002 0.3 0.26 gain -2
sox -R -n -r 22050 -c 1 "$tmp/snap.wav" synth 0.3 whitenoise lowpass 3000 fade q 0.001 0.3 0.29 gain -10
sox -R -m "$tmp/clunk.wav" "$tmp/snap.wav" -C 0 "$out/switch_off.ogg"
# The breaker: the lever's clunk, and the power coming back with a rising hum.
sox -R -n -r 22050 -c 1 "$tmp/lever.wav" synth 0.45 sine 90-45 fade q 0.002 0.45 0.4 gain -1
sox -R -m "$tmp/lever.wav" "$tmp/snap.wav" -C 0 "$out/breaker_lever.ogg"
make power_on synth 1.6 sawtooth 20-100 gain -6 lowpass 1200 fade q 0.4 1.6 0.3 gain -6
# The toilet flush: a rush of water that fades to a trickle.
sox -R -n -r 22050 -c 1 "$tmp/rush.wav" synth 3.2 brownnoise lowpass 1800 fade q 0.15 3.2 2.2 gain -3
sox -R -n -r 22050 -c 1 "$tmp/hiss.wav" synth 3.2 pinknoise highpass 2000 lowpass 6000 fade q 0.3 3.2 2.6 gain -16
sox -R -m "$tmp/rush.wav" "$tmp/hiss.wav" -C 0 "$out/toilet_flush.ogg"
# The car's key fob: two short chirps.
sox -R -n -r 22050 -c 1 "$tmp/chirp.wav" synth 0.09 square 2100 fade q 0.005 0.09 0.03 gain -14
sox -R -n -r 22050 -c 1 "$tmp/gap.wav" trim 0 0.16
sox -R "$tmp/chirp.wav" "$tmp/gap.wav" "$tmp/chirp.wav" -C 0 "$out/car_chirp.ogg"

# Main basement: a low drone with drips, the vault's alarm, the pickaxe on
# stone, the bookshelf dragged aside and the heavy vault door.
sox -R -n -r 22050 -c 1 "$tmp/drone.wav" synth 8 brownnoise gain -8 lowpass 260 tremolo 0.2 40
sox -R -n -r 22050 -c 1 "$tmp/drips.wav" synth 8 sine 1400 gain -20 tremolo 0.7 100 highpass 900
sox -R -m "$tmp/drone.wav" "$tmp/drips.wav" -C 0 "$out/ambience_basement.ogg" fade q 0.3 8 0.3 gain -2
make alarm synth 2 square 620-880 gain -10 tremolo 2 90 lowpass 2500 gain -2
make pickaxe_hit synth 0.35 whitenoise gain -4 highpass 900 lowpass 5000 fade q 0.002 0.35 0.3 gain -1
make stone_drag synth 2.2 brownnoise gain -4 lowpass 500 tremolo 6 40 fade q 0.2 2.2 0.4 gain 2
make vault_open synth 2.8 sawtooth 45-30 gain -6 lowpass 400 tremolo 3 50 fade q 0.1 2.8 0.8

# The basement intro. Ambience loops: a damp room with drips, and the boiler's
# low roar; lengths hold whole periods of their hums.
sox -R -n -r 22050 -c 1 "$tmp/damp.wav" synth 6 brownnoise gain -6 lowpass 300 tremolo 0.25 30 gain -10
sox -R -n -r 22050 -c 1 "$tmp/drip.wav" synth 0.06 sine 1400-700 fade q 0.002 0.06 0.05 gain -14
sox -R -n -r 22050 -c 1 "$tmp/gap1.wav" trim 0 1.37
sox -R -n -r 22050 -c 1 "$tmp/gap2.wav" trim 0 2.11
sox -R "$tmp/gap1.wav" "$tmp/drip.wav" "$tmp/gap2.wav" "$tmp/drip.wav" "$tmp/gap1.wav" "$tmp/drip.wav" \
    "$tmp/drips.wav" pad 0 0.89
sox -R -m "$tmp/damp.wav" "$tmp/drips.wav" -C 0 "$out/basement_damp.ogg" trim 0 6
sox -R -n -r 22050 -c 1 "$tmp/b1.wav" synth 4 sine 40 gain -8
sox -R -n -r 22050 -c 1 "$tmp/b2.wav" synth 4 brownnoise lowpass 250 tremolo 2 20 gain -14
sox -R -m "$tmp/b1.wav" "$tmp/b2.wav" -C 0 "$out/boiler_roar.ogg" gain -2
# The newspaper: a dry rustle of paper.
make newspaper_rustle synth 0.6 pinknoise highpass 1800 lowpass 8000 tremolo 31 80 fade q 0.02 0.6 0.3 gain -6
# Metal: a clang on the cell door, and the metal door slamming down flat.
sox -R -n -r 22050 -c 1 "$tmp/ring.wav" synth 0.7 sine 310 sine 467 fade q 0.001 0.7 0.65 gain -8
sox -R -n -r 22050 -c 1 "$tmp/bang.wav" synth 0.7 whitenoise lowpass 2500 fade q 0.001 0.7 0.6 gain -10
sox -R -m "$tmp/ring.wav" "$tmp/bang.wav" -C 0 "$out/cell_door_hit.ogg"
sox -R -n -r 22050 -c 1 "$tmp/slam.wav" synth 1.4 sine 70-35 fade q 0.001 1.4 1.3 gain -2
sox -R -n -r 22050 -c 1 "$tmp/rattle.wav" synth 1.4 sine 190 sine 283 tremolo 17 60 fade q 0.001 1.4 1.2 gain -14
sox -R -m "$tmp/slam.wav" "$tmp/rattle.wav" "$tmp/bang.wav" -C 0 "$out/metal_door_fall.ogg"
# The elevator: a chime with its doors, the ride's hum and drag, screeches,
# booms and the crash.
make elevator_chime synth 0.9 sine 880 sine 1320 fade q 0.005 0.9 0.8 gain -12
make elevator_ascend synth 14 sawtooth 45-60 gain -6 lowpass 400 tremolo 0.7 20 fade q 1 14 0.5 gain -8
make elevator_drag synth 10 brownnoise lowpass 900 tremolo 13 70 fade q 0.3 10 0.5 gain -6
make elevator_screech_fast synth 2.5 sawtooth 2400-3100 gain -6 lowpass 5000 tremolo 7 60 fade q 0.05 2.5 0.8 gain -14
make elevator_screech_slow synth 3 sawtooth 1900-1500 gain -6 lowpass 4000 tremolo 3 60 fade q 0.2 3 1 gain -14
make elevator_screech synth 2.5 sawtooth 2800-2200 gain -6 lowpass 5000 tremolo 5 50 fade q 0.05 2.5 0.8 gain -14
make elevator_screech2 synth 2 square 1700-2600 gain -6 lowpass 4500 tremolo 9 70 fade q 0.05 2 0.7 gain -18
make elevator_boom synth 2.5 sine 60-25 fade q 0.005 2.5 2.2 gain -1
sox -R -n -r 22050 -c 1 "$tmp/deep.wav" synth 3.5 sine 45-20 fade q 0.005 3.5 3 gain -1
sox -R -n -r 22050 -c 1 "$tmp/air.wav" synth 3.5 brownnoise lowpass 600 fade q 0.005 3.5 3 gain -8
sox -R -m "$tmp/deep.wav" "$tmp/air.wav" -C 0 "$out/elevator_boom_big.ogg"
sox -R -n -r 22050 -c 1 "$tmp/smash.wav" synth 3 whitenoise lowpass 3500 fade q 0.001 3 2.6 gain -4
sox -R -n -r 22050 -c 1 "$tmp/metal.wav" synth 3 sine 240 sine 377 sine 511 tremolo 23 50 fade q 0.001 3 2.5 gain -12
sox -R -m "$tmp/smash.wav" "$tmp/metal.wav" "$tmp/slam.wav" -C 0 "$out/elevator_crash.ogg"
make elevator_crash_debris synth 3.5 brownnoise lowpass 1500 tremolo 11 80 fade q 0.3 3.5 2.5 gain -6

# The creature: heavy dragging steps, a wet gargle that loops, and the catch's
# boom, heartbeat and scream.
lengths=(0.34 0.3 0.38)
for i in 1 2 3; do
    len=${lengths[$((i - 1))]}
    sox -R -n -r 22050 -c 1 "$tmp/stomp.wav" synth "$len" sine $((55 + i * 6))-35 fade q 0.004 "$len" 0.3 gain -2
    sox -R -n -r 22050 -c 1 "$tmp/scrape.wav" synth "$len" brownnoise gain -6 lowpass $((700 + i * 120)) \
        fade q 0.03 "$len" 0.2 gain -4
    sox -R -m "$tmp/stomp.wav" "$tmp/scrape.wav" -C 0 "$out/creature_step_$i.ogg"
done
sox -R -n -r 22050 -c 1 "$tmp/throat.wav" synth 3 sawtooth 70 gain -10 tremolo 11 80 lowpass 600
sox -R -n -r 22050 -c 1 "$tmp/bubbles.wav" synth 3 brownnoise gain -8 tremolo 17 95 bandpass 380 200
sox -R -m "$tmp/throat.wav" "$tmp/bubbles.wav" -C 0 "$out/creature_gargle.ogg" fade q 0.1 3 0.1 gain 2
sox -R -n -r 22050 -c 1 "$tmp/hit.wav" synth 1.8 sine 60-28 fade q 0.002 1.8 1.6 gain 0
sox -R -n -r 22050 -c 1 "$tmp/crash.wav" synth 1.8 brownnoise lowpass 900 fade q 0.002 1.8 1.5 gain -4
sox -R -m "$tmp/hit.wav" "$tmp/crash.wav" -C 0 "$out/catch_boom.ogg"
# Two beats a second for 2.5 s: lub then dub.
sox -R -n -r 22050 -c 1 "$tmp/lub.wav" synth 0.12 sine 55 fade q 0.005 0.12 0.1 gain -1
sox -R -n -r 22050 -c 1 "$tmp/dub.wav" synth 0.1 sine 48 fade q 0.005 0.1 0.08 gain -4
sox -R -n -r 22050 -c 1 "$tmp/rest1.wav" trim 0 0.13
sox -R -n -r 22050 -c 1 "$tmp/rest2.wav" trim 0 0.15
sox -R "$tmp/lub.wav" "$tmp/rest1.wav" "$tmp/dub.wav" "$tmp/rest2.wav" "$tmp/beat.wav"
sox -R "$tmp/beat.wav" "$tmp/beat.wav" "$tmp/beat.wav" "$tmp/beat.wav" "$tmp/beat.wav" -C 0 "$out/catch_heartbeat.ogg"
# The player's own heart as the creature comes near: one slow lub-dub that
# loops without a seam (the game plays it faster and louder with the dread).
sox -R -n -r 22050 -c 1 "$tmp/rest3.wav" trim 0 0.51
sox -R "$tmp/lub.wav" "$tmp/rest1.wav" "$tmp/dub.wav" "$tmp/rest3.wav" -C 0 "$out/dread_heartbeat.ogg" lowpass 400
sox -R -n -r 22050 -c 1 "$tmp/shriek.wav" synth 1.6 sawtooth 900-1500 gain -8 tremolo 23 60 \
    highpass 400 lowpass 4500 fade q 0.05 1.6 0.6
sox -R -n -r 22050 -c 1 "$tmp/breath.wav" synth 1.6 pinknoise gain -10 highpass 1500 fade q 0.05 1.6 0.7
sox -R -m "$tmp/shriek.wav" "$tmp/breath.wav" -C 0 "$out/catch_scream.ogg" gain 1

ls -l "$out"
