#!/usr/bin/env bash
# make_geo.sh [OUT_DIR]: runs the Generic Mapping Tools once over the theatre of war and writes
# the simplified shorelines, lakes, rivers, borders and state outlines as text into OUT_DIR
# (data/geo by default). Run tools/geo/install.sh first. The build never runs this: the text
# files it writes are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/data/geo}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
gmt set GMT_HISTORY false FORMAT_FLOAT_OUT %.6f > /dev/null

# The map's projection: Lambert conformal conic on the WGS-84 ellipsoid, origin 85W 35N,
# standard parallels 31N and 41N. The 2400 x 1700 map is the rectangle of projected metres
# x -1140000 to 1140000, y 920000 down to -695000, at 950 metres a pixel.
lon0=-85; lat0=35; par1=31; par2=41
x0=-1140000; y0=920000; per_pixel=950; width=2400; height=1700
J="-Jl$lon0/$lat0/$par1/$par2/1:1"
# The geographic box that holds the whole map, with a margin.
R="-R-100/-70/27.5/44"
# Shapes are simplified to half a kilometre (about half a pixel) and specks under about four
# pixels are dropped.
tolerance=0.5k
# State outlines are cut to this box (the map's and a little more).
clip="-R-99.5/-70.5/27.8/43.6"
projection_line="# projection: Lambert conformal conic, WGS-84, origin ${lon0#-}W ${lat0}N, standard parallels ${par1}N ${par2}N; pixel x = (x + ${x0#-}) / $per_pixel, pixel y = ($y0 - y) / $per_pixel (metres; see projection.txt)"

# reformat KIND MIN_POINTS [MIN_KM2]: gmt's multisegment "lon lat" to our "lat lon" text, one
# "> KIND" line before each shape; shapes of fewer points, rings of less area (when MIN_KM2 is
# given) and shapes wholly off the map are dropped.
reformat() {
    awk -v kind="$1" -v least="$2" -v area="${3:-0}" '
        function flush(   i, a, j) {
            a = 0
            if (area > 0 && n > 2) {
                for (i = 1; i <= n; ++i) { j = i % n + 1; a += X[i] * Y[j] - X[j] * Y[i] }
                a = (a < 0 ? -a : a) / 2
            }
            if (n >= least && a >= area && !(maxlon < -99.5 || minlon > -70.5 || maxlat < 27.8 || minlat > 43.6)) {
                print "> " kind
                for (i = 1; i <= n; ++i) print pts[i]
            }
            n = 0; minlon = 999; maxlon = -999; minlat = 999; maxlat = -999
        }
        BEGIN { n = 0; minlon = 999; maxlon = -999; minlat = 999; maxlat = -999 }
        /^>/ { flush(); next }
        NF >= 2 {
            lon = $1 + 0; lat = $2 + 0; if (lon > 180) lon -= 360
            s = sprintf("%.5f %.5f", lat, lon)
            if (n > 0 && s == pts[n]) next
            pts[++n] = s
            # kilometres east and north, near enough for an area threshold
            X[n] = lon * 111.32 * cos(lat * 3.14159265 / 180); Y[n] = lat * 110.57
            if (lon < minlon) minlon = lon; if (lon > maxlon) maxlon = lon
            if (lat < minlat) minlat = lat; if (lat > maxlat) maxlat = lat
        }
        END { flush() }'
}

# drop_closing: rings are written without repeating their first point.
drop_closing() {
    awk '/^>/ { if (n) emit(); print; n = 0; next } { p[++n] = $0 } END { if (n) emit() }
         function emit() { if (n > 1 && p[1] == p[n]) --n; for (i = 1; i <= n; ++i) print p[i] }'
}

header() {   # header WHAT
    echo "# $1"
    echo "$projection_line"
    echo "# Made by tools/geo/make_geo.sh with GMT $(gmt --version) from the GSHHG shorelines (high resolution), their WDBII rivers and borders, and the Digital Chart of the World's state outlines."
    echo "# Points: latitude longitude, degrees, north and east positive."
}

# --- Sea: every water joined to the ocean (bays, sounds and the lagoons behind the banks).
# A land mask whose border is forced to land, contoured at 0.5, gives closed rings.
gmt grdlandmask $R -I0.01 -Dh -N0/1/1/1/1 -Gsea.nc
gmt grdmath sea.nc X -99.995 LT MAX X -70.005 GT MAX Y 27.505 LT MAX Y 43.995 GT MAX = sea_f.nc
gmt grdcontour sea_f.nc -C+0.5 -Dsea_c.txt
gmt simplify sea_c.txt -fg -T$tolerance > sea_s.txt
{ header "Sea, bays and sounds: closed rings; a point is water when an odd number of rings hold it."
  reformat sea 4 2 < sea_s.txt | drop_closing; } > "$out/sea.txt"

# --- Lakes: the same from a mask of the lakes, keeping the natural lakes of lakes_1861.txt.
gmt grdlandmask $R -I0.01 -Dh -N1/1/0/1/1 -Glake.nc
gmt grdmath lake.nc X -99.995 LT MAX X -70.005 GT MAX Y 27.505 LT MAX Y 43.995 GT MAX = lake_f.nc
gmt grdcontour lake_f.nc -C+0.5 -Dlake_c.txt
gmt simplify lake_c.txt -fg -T$tolerance > lake_s.txt
reformat lake 4 2 < lake_s.txt | drop_closing > lake_all.txt
{ header "Natural lakes (reservoirs built after 1861 left out): closed rings, one a lake."
  awk 'FNR == NR { if ($0 !~ /^#/ && NF >= 3) { k++; la[k] = $1; lo[k] = $2; nm[k] = $3; for (i = 4; i <= NF; ++i) nm[k] = nm[k] " " $i }; next }
       function inside(y, x,   i, j, c) { c = 0; j = n; for (i = 1; i <= n; ++i) { if (((py[i] > y) != (py[j] > y)) && (x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])) c = !c; j = i }; return c }
       function emit(   q, i) { for (q = 1; q <= k; ++q) if (!used[q] && inside(la[q], lo[q])) { used[q] = 1; print "> lake " nm[q]; for (i = 1; i <= n; ++i) print py[i], px[i]; return } }
       /^>/ { if (n) emit(); n = 0; next }
       { ++n; py[n] = $1; px[n] = $2 }
       END { if (n) emit(); for (q = 1; q <= k; ++q) if (!used[q]) { print "lake not found: " nm[q] > "/dev/stderr"; bad = 1 }; exit bad }' \
      "$here/lakes_1861.txt" lake_all.txt; } > "$out/lakes.txt"

# --- Rivers: WDBII classes 1 (permanent major rivers), 2 (additional major) and 3 (additional).
{ header "Rivers: open lines, '> river CLASS' with the WDBII class (1 major, 2 additional major, 3 additional)."
  echo "# The set leaves out the reaches drowned by reservoirs built since 1861; the last lines draw the great ones by hand."
  for c in 1 2 3; do
      gmt coast $R -Dh -I$c -M > river$c.txt
      gmt connect river$c.txt -fg -T0.05k > river${c}_c.txt
      gmt simplify river${c}_c.txt -fg -T$tolerance | reformat "river $c" 2
  done
  echo "# Reaches drowned by later reservoirs, drawn by hand (tools/geo/rivers_1861.txt):"
  grep -v '^#' "$here/rivers_1861.txt"; } > "$out/rivers.txt"

# --- National borders (the United States with Canada, through the lakes).
{ header "National borders: open lines."
  gmt coast $R -Dh -N1 -M > border.txt
  gmt connect border.txt -fg -T0.05k > border_c.txt
  gmt simplify border_c.txt -fg -T$tolerance | reformat border 2; } > "$out/borders.txt"

# --- States: today's outlines, with West Virginia as Kanawah and its eastern panhandle
# (Berkeley and Jefferson counties, Harpers Ferry among them) given back to Virginia, as the
# line stood in 1861: those counties joined the new state only in 1863. The cut runs from the
# Potomac at 39.62N 78.07W to the Virginia line at 39.37N 78.23W (the Morgan-Berkeley line,
# drawn by hand); panhandle.txt is the area east of it.
cat > panhandle.txt <<'EOF'
39.62 -78.07
39.80 -77.90
39.60 -77.45
39.00 -77.60
39.05 -78.05
39.37 -78.23
EOF
states="AL:Alabama AR:Arkansas CT:Connecticut DC:District_of_Columbia DE:Delaware FL:Florida
GA:Georgia IA:Iowa IL:Illinois IN:Indiana KS:Kansas KY:Kentucky LA:Louisiana MA:Massachusetts
MD:Maryland MI:Michigan MO:Missouri MS:Mississippi NC:North_Carolina NE:Nebraska NJ:New_Jersey
NY:New_York OH:Ohio OK:Indian_Territory PA:Pennsylvania RI:Rhode_Island SC:South_Carolina
TN:Tennessee TX:Texas VA:Virginia WI:Wisconsin WV:Kanawah"
for entry in $states; do
    code=${entry%%:*}; name=${entry#*:}; name=${name//_/ }
    gmt coast -EUS.$code -M | gmt spatial -C $clip -fg > "state_$code.txt"
done
# Split Kanawah's largest ring at the cut: the vertices inside panhandle.txt go to Virginia.
awk 'FNR == NR { k++; cy[k] = $1; cx[k] = $2; next }
     function incut(y, x,   i, j, c) { c = 0; j = k; for (i = 1; i <= k; ++i) { if (((cy[i] > y) != (cy[j] > y)) && (x < (cx[j] - cx[i]) * (y - cy[i]) / (cy[j] - cy[i]) + cx[i])) c = !c; j = i }; return c }
     /^>/ { next }
     { lon = $1 > 180 ? $1 - 360 : $1; if (incut($2, lon)) print > "cut_in.txt"; else print > "cut_out.txt" }' \
    panhandle.txt state_WV.txt
# Both pieces keep the ring's order; a piece that wraps past the ring's start is rotated so
# that it runs in one piece.
rotate() { awk '{ p[NR] = $0 } END { for (i = 1; i < NR; ++i) { split(p[i], a); split(p[i + 1], b); if ((a[1] - b[1])^2 + (a[2] - b[2])^2 > 0.0004) { s = i; break } }
                 for (j = s + 1; j <= NR; ++j) print p[j]; for (j = 1; j <= s; ++j) print p[j] }'; }
{ echo ">"; rotate < cut_out.txt; } > state_WV.txt
{ echo ">"; rotate < cut_in.txt; } > state_VA_1861.txt
{ header "States as they stood in April 1861: closed rings, '> state NAME'; a state may have several rings (islands, and Virginia's ring for the counties that later went to West Virginia)."
  for entry in $states; do
      code=${entry%%:*}; name=${entry#*:}; name=${name//_/ }
      gmt simplify state_$code.txt -fg -T$tolerance | reformat "state $name" 4 5 | drop_closing
      if [ "$code" = VA ]; then
          gmt simplify state_VA_1861.txt -fg -T$tolerance | reformat "state $name" 4 5 | drop_closing
      fi
  done; } > "$out/states.txt"

# --- The projection and points projected by gmt itself, to check our own projection against.
cat > checks.txt <<'EOF'
-77.44 37.54
-86.78 36.16
-84.39 33.75
-90.20 38.63
-76.88 40.27
-75.50 35.25
-85.00 35.00
-98.89 42.57
-71.11 42.57
-73.43 28.12
-96.57 28.12
-80.00 25.00
EOF
{ echo "# The map's projection, and points projected by gmt $(gmt --version) to check ours against."
  echo "# Pixel x = (x - origin_x) / metres_per_pixel, pixel y = (origin_y - y) / metres_per_pixel,"
  echo "# with x, y the projected metres (east and north of the projection's origin)."
  echo "projection lambert_conformal_conic"
  echo "ellipsoid 6378137 298.257223563"
  echo "origin $lon0 $lat0"
  echo "standard_parallels $par1 $par2"
  echo "map_origin_metres $x0 $y0"
  echo "metres_per_pixel $per_pixel"
  echo "map_pixels $width $height"
  echo "# check latitude longitude x_metres y_metres"
  gmt mapproject checks.txt $J $R -C -F -o0,1 | paste checks.txt - | awk '{ printf "check %.2f %.2f %.3f %.3f\n", $2, $1, $3, $4 }'
} > "$out/projection.txt"

ls -l "$out"
