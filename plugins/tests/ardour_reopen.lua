-- Reopens the session that ardour_bounce.lua saved with GATECOMP_ARDOUR_SAVE_ONLY,
-- prints the values of the plugin's parameters as the session restored them
-- ("VALUE INDEX VALUE", by parameter index), activates the plugin and bounces
-- the track's region through it.
-- Environment: GATECOMP_ARDOUR_SESSION, GATECOMP_ARDOUR_FRAMES,
--   GATECOMP_ARDOUR_COUNT (how many parameters to print),
--   GATECOMP_ARDOUR_NAME (the name of the bounced region).
local function say(...) io.stderr:write(table.concat({...}, " ") .. "\n") end
local frames = tonumber(os.getenv("GATECOMP_ARDOUR_FRAMES"))
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("GATECOMP_ARDOUR_SESSION"), "session")
assert(s, "cannot load the session")
local track = s:route_by_name("take"):to_track()
local plugin = track:nth_plugin(0)
assert(not plugin:isnil(), "the reopened session has no plugin on the track")
for index = 0, tonumber(os.getenv("GATECOMP_ARDOUR_COUNT")) - 1 do
  local value, ok = ARDOUR.LuaAPI.get_processor_param(plugin, index, true)
  say(string.format("VALUE %d %.17g", index, value))
end
plugin:activate()
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), plugin, true, os.getenv("GATECOMP_ARDOUR_NAME"), false)
assert(region and not region:isnil(), "the bounce failed")
say("BOUNCED " .. region:source(0):to_filesource():path())
close_session()
