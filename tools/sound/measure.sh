#!/usr/bin/env bash
# Prints length, peak and RMS level of every built sound, and for the loops the sample values where the
# end meets the start. Usage: tools/sound/measure.sh BUILD_DIR
# Levels are read from the MP3s (sox decodes them with the encoder's padding, which only adds silence).
# The seam is read from the synthesised WAV sources under BUILD_DIR/sound-wav, which hold exactly the samples
# the game's mixer decodes from the MP3 (the asset test checks the decoded MP3 itself).
set -euo pipefail
build=${1:?usage: measure.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/../.." && pwd)
loops=("background.mp3" "Fried sound.mp3" "drink fill sound.mp3")
while IFS= read -r name; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  stats=$(sox "$build/assets/$name" -n stats 2>&1)
  printf '%-28s length %7.3f s  peak %6s dBFS  RMS %6s dBFS\n' "$name" \
    "$(awk '/^Length s/{print $3}' <<<"$stats")" "$(awk '/^Pk lev dB/{print $4}' <<<"$stats")" \
    "$(awk '/^RMS lev dB/{print $4}' <<<"$stats")"
done < <(cat "$here/assets/manifest/sounds.txt" "$here/assets/manifest/soft-sounds.txt")
echo
for name in "${loops[@]}"; do
  wav="$build/sound-wav/${name%.mp3}.wav"
  samples=$(sox "$wav" -t dat - | awk '!/^;/{print $2}')
  printf '%-28s seam: last %s | first %s\n' "$name" "$(tail -n 3 <<<"$samples" | tr '\n' ' ')" \
    "$(head -n 3 <<<"$samples" | tr '\n' ' ')"
done
