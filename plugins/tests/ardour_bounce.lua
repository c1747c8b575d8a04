-- Loads the session of ardour_session.lua, inserts one plugin at the top of
-- the track, sets its parameters and bounces the track's region through it
-- (the plugin's output, before the fader). Or, reopening a session saved
-- with the plugin on the track, prints the values of the plugin's
-- parameters as the session restored them and bounces through it.
-- Environment: GATECOMP_ARDOUR_SESSION, GATECOMP_ARDOUR_FRAMES,
--   GATECOMP_ARDOUR_TYPE (LV2 or VST3), GATECOMP_ARDOUR_PLUGIN (URI or name),
--   GATECOMP_ARDOUR_SETS ("INDEX=VALUE ..." by parameter index),
--   GATECOMP_ARDOUR_NAME (the name of the bounced region),
--   GATECOMP_ARDOUR_SAVE_ONLY (set: save the session at once, with the plugin
--   never activated, and bounce nothing),
--   GATECOMP_ARDOUR_SAVE_AFTER (set: save the session after the bounce),
--   GATECOMP_ARDOUR_REOPEN (set: the plugin is the one already first on the
--   track; its first GATECOMP_ARDOUR_COUNT parameters are printed as
--   "VALUE INDEX VALUE", and after the bounce its latency as Ardour reads
--   it, "LATENCY N"; nothing is set).
local function say(...) io.stderr:write(table.concat({...}, " ") .. "\n") end
local frames = tonumber(os.getenv("GATECOMP_ARDOUR_FRAMES"))
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("GATECOMP_ARDOUR_SESSION"), "session")
assert(s, "cannot load the session")
local track = s:route_by_name("take"):to_track()
local plugin
if os.getenv("GATECOMP_ARDOUR_REOPEN") then
  plugin = track:nth_plugin(0)
  assert(not plugin:isnil(), "the reopened session has no plugin on the track")
  for index = 0, tonumber(os.getenv("GATECOMP_ARDOUR_COUNT")) - 1 do
    local value = ARDOUR.LuaAPI.get_processor_param(plugin, index, true)
    say(string.format("VALUE %d %.17g", index, value))
  end
else
  local kind = ARDOUR.PluginType.LV2
  if os.getenv("GATECOMP_ARDOUR_TYPE") == "VST3" then kind = ARDOUR.PluginType.VST3 end
  plugin = ARDOUR.LuaAPI.new_plugin(s, os.getenv("GATECOMP_ARDOUR_PLUGIN"), kind, "")
  assert(not plugin:isnil(), "Ardour does not find " .. os.getenv("GATECOMP_ARDOUR_PLUGIN"))
  -- Inserted inactive and activated once its parameters are set.
  assert(track:add_processor_by_index(plugin, 0, nil, false), "cannot insert the plugin")
  for index, value in string.gmatch(os.getenv("GATECOMP_ARDOUR_SETS") or "", "(%d+)=([-%d.e]+)") do
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, tonumber(index), tonumber(value)), "cannot set parameter " .. index)
  end
  if os.getenv("GATECOMP_ARDOUR_SAVE_ONLY") then
    s:save_state("", false, false, false, false, false)
    close_session()
    return
  end
end
plugin:activate()
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), plugin, true, os.getenv("GATECOMP_ARDOUR_NAME"), false)
assert(region and not region:isnil(), "the bounce failed")
say("BOUNCED " .. region:source(0):to_filesource():path())
if os.getenv("GATECOMP_ARDOUR_REOPEN") then say("LATENCY " .. plugin:signal_latency()) end
if os.getenv("GATECOMP_ARDOUR_SAVE_AFTER") then s:save_state("", false, false, false, false, false) end
close_session()
