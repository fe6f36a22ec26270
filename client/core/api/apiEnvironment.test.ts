import { afterEach, describe, expect, it } from 'vitest'
import { apiBaseUrlFor } from './apiEnvironment'
import { getFullUrl } from './assetUrl'
import type { DesktopLocalService } from './serviceHost'

type DescribedWindow = { __VELMORIA_LOCAL_SERVICE__?: DesktopLocalService }

function describeLocalService(service: DesktopLocalService | undefined): void {
  const target = window as DescribedWindow
  if (service === undefined) delete target.__VELMORIA_LOCAL_SERVICE__
  else target.__VELMORIA_LOCAL_SERVICE__ = service
}

afterEach(() => {
  describeLocalService(undefined)
  localStorage.clear()
})

describe('the local service a page may call', () => {
  it.each([
    ['outside the desktop app', undefined, 'http://127.0.0.1:3000'],
    [
      'a service the shell verified',
      { origin: 'http://127.0.0.1:3000', problem: '', detail: '' } as const,
      'http://127.0.0.1:3000',
    ],
    [
      'a port held by a listener that could not prove itself',
      { origin: null, problem: 'port-taken', detail: '端口 3000 已被占用' } as const,
      null,
    ],
    ['a service that did not start', { origin: null, problem: 'failed', detail: 'disk full' } as const, null],
  ])('%s', (_name, service, expected) => {
    describeLocalService(service)
    localStorage.setItem('api_environment', 'local')
    const base = expected ?? `${location.origin}/no-local-service`
    expect(apiBaseUrlFor('local')).toBe(`${base}/api`)
    expect(getFullUrl('/uploads/images/a.png')).toBe(`${base}/uploads/images/a.png`)
    expect(getFullUrl('http://127.0.0.1:3000/uploads/images/a.png')).toBe(`${base}/uploads/images/a.png`)
    if (expected === null) {
      expect(apiBaseUrlFor('local')).not.toContain('127.0.0.1')
    }
  })
})
