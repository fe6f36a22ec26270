// @vitest-environment node
import { describe, expect, it, vi } from 'vitest'
import type { Router } from 'vue-router'
import { startDesktopHandOver } from './desktopHandOver'

const router = {} as Router

describe('desktop todo hand-over start', () => {
  it.each([
    ['no adapter in the build', {}],
    [
      'an adapter whose start fails (no desktop host)',
      {
        './desktop/todoRouting.ts': async () => ({
          startDesktopTodoRouting: () => Promise.reject(new Error('bridge missing')),
        }),
      },
    ],
  ])('%s logs that todo routing is unavailable and the client goes on', async (_name, modules) => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => undefined)
    await expect(startDesktopHandOver(router, () => true, modules)).resolves.toBe(false)
    expect(info).toHaveBeenCalledWith('[desktop] todo routing unavailable')
  })

  it('hands the router and the sign-in test to the adapter', async () => {
    const start = vi.fn()
    const isSignedIn = () => true
    const modules = { './desktop/todoRouting.ts': async () => ({ startDesktopTodoRouting: start }) }
    await expect(startDesktopHandOver(router, isSignedIn, modules)).resolves.toBe(true)
    expect(start).toHaveBeenCalledWith({ router, isSignedIn })
  })
})
