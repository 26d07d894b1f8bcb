-- The same scene as bench/sprites.cpp: N soft round sprites of 32 x 32 with alpha, each moving and
-- rotating every frame at 768 x 1024. Prints "sprites=N ms_per_frame=X" and quits.
-- Usage: love bench/love N [FRAMES]
local W, H, SIZE = 768, 1024, 32

local function makeBall()
    local data = love.image.newImageData(SIZE, SIZE)
    data:mapPixel(function(x, y)
        local dx, dy = x - 15.5, y - 15.5
        local d = math.sqrt(dx * dx + dy * dy)
        local a = d < 12 and 1 or (d < 16 and (16 - d) / 4 or 0)
        return 250 / 255, (120 + 4 * x) / 255, (60 + 5 * y) / 255, a
    end)
    return love.graphics.newImage(data)
end

local seed = 12345
local function rnd()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return math.floor(seed / 256) / 16777216
end

function love.run()
    local args = love.arg.parseGameArguments(arg)
    local count = tonumber(args[1]) or 10000
    local frames = tonumber(args[2]) or 200
    local ball = makeBall()
    local xs, ys, vxs, vys, spins = {}, {}, {}, {}, {}
    for i = 1, count do
        xs[i], ys[i] = rnd() * W, rnd() * H
        vxs[i], vys[i] = (rnd() - 0.5) * 400, (rnd() - 0.5) * 400
        spins[i] = (rnd() - 0.5) * 360
    end
    local dt = 1 / 60
    local draw = love.graphics.draw
    local function frame(n)
        love.event.pump()
        for i = 1, count do
            local x, y = xs[i] + vxs[i] * dt, ys[i] + vys[i] * dt
            if x < 0 or x > W then vxs[i] = -vxs[i] end
            if y < 0 or y > H then vys[i] = -vys[i] end
            xs[i], ys[i] = x, y
        end
        love.graphics.origin()
        love.graphics.clear(0.2, 0.3, 0.4, 1)
        for i = 1, count do
            draw(ball, xs[i], H - ys[i], math.rad(spins[i] * n * dt), 1, 1, 16, 16)
        end
        love.graphics.present()
    end
    return function()
        for n = 0, 19 do frame(n) end
        local start = love.timer.getTime()
        for n = 20, 19 + frames do frame(n) end
        local ms = (love.timer.getTime() - start) * 1000 / frames
        print(string.format("sprites=%d ms_per_frame=%.3f", count, ms))
        io.stdout:flush()
        return 0
    end
end
