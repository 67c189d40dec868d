#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the benchmark's pictures in FOLDER: the photo-like 4000 x 3000 picture of
# kestrix-make-photo, encoded by cjpeg at quality 90 as grey, 4:4:4, 4:2:2 and 2x2 luma, and
# 2x2 luma with a restart marker every 32 MCUs, and 2x2 luma progressive, for true colour; and
# the same picture at 16000 x 12000 (192 megapixels) as 2x2 luma, piped straight into cjpeg.
#   bench/make_pictures.sh MAKE_PHOTO FOLDER
set -e
MAKE_PHOTO=$1
FOLDER=$2
WIDTH=4000
HEIGHT=3000
mkdir -p "$FOLDER"
cd "$FOLDER"
[ -f photo.pgm ] || "$MAKE_PHOTO" $WIDTH $HEIGHT grey photo.pgm
[ -f photo.ppm ] || "$MAKE_PHOTO" $WIDTH $HEIGHT colour photo.ppm
cjpeg -quality 90 -grayscale -outfile grey.jpg photo.pgm
cjpeg -quality 90 -sample 1x1 -outfile 444.jpg photo.ppm
cjpeg -quality 90 -sample 2x1 -outfile 422.jpg photo.ppm
cjpeg -quality 90 -sample 2x2 -outfile 420.jpg photo.ppm
cjpeg -quality 90 -sample 2x2 -restart 32B -outfile 420-restarts.jpg photo.ppm
cjpeg -quality 90 -sample 2x2 -progressive -outfile 420-progressive.jpg photo.ppm
# Under another name until cjpeg has read the whole picture, so that a broken run leaves nothing.
if [ ! -f big-420.jpg ]; then
  "$MAKE_PHOTO" 16000 12000 colour /dev/stdout |
    cjpeg -quality 90 -sample 2x2 -outfile big-420.part
  mv big-420.part big-420.jpg
fi
