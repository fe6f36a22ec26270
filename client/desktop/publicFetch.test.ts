// @vitest-environment node
import { describe, expect, it, vi } from 'vitest'
import { shellFetch } from './publicFetch'
import { until } from '@/testing/until'

const CATALOGUE = 'https://velmoria.example/download/catalogue.json'

function base64(text: string): string {
  return Buffer.from(text, 'utf8').toString('base64')
}

describe('shellFetch', () => {
  it('hands the request to the shell and gives back a fetch Response', async () => {
    const invoke = vi.fn().mockResolvedValue({
      status: 200,
      statusText: 'OK',
      url: CATALOGUE,
      headers: [['content-type', 'application/json']],
      body: base64('{"schemaVersion":1,"名":"栗"}'),
    })
    const response = await shellFetch({ invoke })(CATALOGUE, {
      method: 'post',
      headers: { Accept: 'application/json' },
      body: 'ab',
    })
    expect(invoke).toHaveBeenCalledWith('http:fetch', {
      url: CATALOGUE,
      rid: expect.any(Number),
      method: 'POST',
      headers: { accept: 'application/json' },
      body: [97, 98],
    })
    expect(response.ok).toBe(true)
    expect(response.headers.get('Content-Type')).toBe('application/json')
    expect(await response.json()).toEqual({ schemaVersion: 1, 名: '栗' })
  })

  it.each([
    [304, 'GET'],
    [200, 'HEAD'],
  ])('gives a %i reply to %s no body', async (status, method) => {
    const invoke = vi
      .fn()
      .mockResolvedValue({ status, statusText: '', url: CATALOGUE, headers: [], body: '' })
    const response = await shellFetch({ invoke })(CATALOGUE, { method })
    expect(response.status).toBe(status)
    expect(response.body).toBeNull()
  })

  it('reports a refused or failed request as fetch does, with the reason', async () => {
    const invoke = vi.fn().mockRejectedValue(new Error('http:fetch not allowed for window main'))
    await expect(shellFetch({ invoke })('https://elsewhere.test/x')).rejects.toThrow(
      new TypeError('http:fetch not allowed for window main'),
    )
  })

  it('cancels the running request in the shell when the signal aborts', async () => {
    let finish: (value: unknown) => void = () => undefined
    const invoke = vi.fn((command: string, _args?: Record<string, unknown>) =>
      command === 'http:fetch' ? new Promise((resolve) => (finish = resolve)) : Promise.resolve(true),
    )
    const controller = new AbortController()
    const pending = shellFetch({ invoke })(CATALOGUE, { signal: controller.signal })
    await until(() => expect(invoke).toHaveBeenCalledTimes(1))
    controller.abort()
    const rid = (invoke.mock.calls[0][1] as unknown as { rid: number }).rid
    expect(invoke).toHaveBeenCalledWith('http:fetch_cancel', { url: CATALOGUE, rid })
    finish({ status: 200, statusText: 'OK', url: CATALOGUE, headers: [], body: '' })
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' })
  })
})
