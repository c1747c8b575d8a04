-- A session with one mono track holding one region of FRAMES frames at 48 kHz,
-- for ardour_test.sh. Ardour's Lua API cannot import a file without the
-- editor, so the region is a bounce of the empty track (silence, fades off);
-- the test then puts its take into that region's source file.
-- Environment: GATECOMP_ARDOUR_SESSION (a directory that does not exist yet),
-- GATECOMP_ARDOUR_FRAMES.
local function say(...) io.stderr:write(table.concat({...}, " ") .. "\n") end
local dir = os.getenv("GATECOMP_ARDOUR_SESSION")
local frames = tonumber(os.getenv("GATECOMP_ARDOUR_FRAMES"))
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(dir, "session", 48000)
assert(s, "cannot create a session in " .. dir)
local tracks = s:new_audio_track(1, 1, nil, 1, "take", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "cannot add a track")
local track = tracks:front()
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), track:main_outs(), false, "take", false)
assert(region and not region:isnil(), "cannot bounce the empty track")
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)
for r in track:playlist():region_list():iter() do
  local audio = r:to_audioregion()
  audio:set_fade_in_active(false)
  audio:set_fade_out_active(false)
end
say("SOURCE " .. region:source(0):to_filesource():path())
s:save_state("", false, false, false, false, false)
close_session()
