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
assert(s, "Ardour does not load the session in " .. os.getenv("GATECOMP_ARDOUR_SESSION"))
local track = s:route_by_name("take"):to_track()
local plugin
if os.getenv("GATECOMP_ARDOUR_REOPEN") then
  plugin = track:nth_plugin(0)
  assert(not plugin:isnil(), "the reopened session holds no plugin first on the track")
  for index = 0, tonumber(os.getenv("GATECOMP_ARDOUR_COUNT")) - 1 do
    local value = ARDOUR.LuaAPI.get_processor_param(plugin, index, true)
    say(string.format("VALUE %d %.17g", index, value))
  end
else
  local kind, kind_name = ARDOUR.PluginType.LV2, "LV2"
  if os.getenv("GATECOMP_ARDOUR_TYPE") == "VST3" then kind, kind_name = ARDOUR.PluginType.VST3, "VST3" end
  local name = os.getenv("GATECOMP_ARDOUR_PLUGIN")
  -- Finding the plugin and making an instance of it fail for different
  -- reasons: each says what failed.
  if ARDOUR.LuaAPI.new_plugin_info(name, kind):isnil() then
    local listed = {}
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
      if info.type == kind then listed[#listed + 1] = info.name .. " (" .. info.unique_id .. ")" end
    end
    error(string.format("%s is not among the %d %s plugins Ardour lists: %s", name, #listed, kind_name,
                        table.concat(listed, ", ")))
  end
  plugin = ARDOUR.LuaAPI.new_plugin(s, name, kind, "")
  assert(not plugin:isnil(), "Ardour lists the " .. kind_name .. " plugin " .. name ..
                             " but cannot make an instance of it (the plugin failed to load or to instantiate)")
  -- Inserted inactive and activated once its parameters are set.
  assert(track:add_processor_by_index(plugin, 0, nil, false),
         "Ardour made an instance of " .. name .. " but does not insert it at the top of the track")
  for index, value in string.gmatch(os.getenv("GATECOMP_ARDOUR_SETS") or "", "(%d+)=([-%d.e]+)") do
    assert(ARDOUR.LuaAPI.set_processor_param(plugin, tonumber(index), tonumber(value)),
           "Ardour does not set parameter " .. index .. " of " .. name .. " to " .. value)
  end
  if os.getenv("GATECOMP_ARDOUR_SAVE_ONLY") then
    s:save_state("", false, false, false, false, false)
    close_session()
    return
  end
end
plugin:activate()
local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), plugin, true, os.getenv("GATECOMP_ARDOUR_NAME"), false)
assert(region and not region:isnil(), "Ardour's bounce of the track through the plugin made no region")
say("BOUNCED " .. region:source(0):to_filesource():path())
if os.getenv("GATECOMP_ARDOUR_REOPEN") then say("LATENCY " .. plugin:signal_latency()) end
if os.getenv("GATECOMP_ARDOUR_SAVE_AFTER") then s:save_state("", false, false, false, false, false) end
close_session()
