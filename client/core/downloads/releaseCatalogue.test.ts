import { describe, expect, it } from 'vitest'
import { CatalogueError, readCatalogue, validPackages } from './releaseCatalogue'

const WEB = 'https://velmoria.example'

function platform(packages: unknown[], extra: Record<string, unknown> = {}) {
  return { published: true, version: ' 3.1.0 ', packages, ...extra }
}

function reason(body: unknown): string {
  try {
    readCatalogue(body, WEB)
    return 'ok'
  } catch (failure) {
    return failure instanceof CatalogueError ? failure.reason : 'thrown'
  }
}

describe('release packages', () => {
  it.each([
    ['an https installer', 'macos', 'https://dl.example.org/Velmoria.dmg', true],
    ['an upper-case extension', 'windows', 'https://dl.example.org/SETUP.MSI', true],
    ['a local package path', 'android', '/download/packages/velmoria.apk', true],
    ['the wrong kind for the platform', 'windows', 'https://dl.example.org/Velmoria.dmg', false],
    ['plain http', 'macos', 'http://dl.example.org/Velmoria.dmg', false],
    ['a user name', 'macos', 'https://me@dl.example.org/Velmoria.dmg', false],
    ['a password', 'macos', 'https://me:pw@dl.example.org/Velmoria.dmg', false],
    ['a fragment', 'macos', 'https://dl.example.org/Velmoria.dmg#x', false],
    ['a protocol-relative address', 'macos', '//evil.example/download/packages/v.dmg', false],
    ['a relative address outside the packages', 'macos', '/other/v.dmg', false],
    ['an address that does not parse', 'macos', 'https://[bad/v.dmg', false],
    ['an app store listing', 'ios', 'https://apps.apple.com/cn/app/velmoria/id123456/', true],
    ['another host for iOS', 'ios', 'https://store.example/app/id123456', false],
    ['an app store page without an id', 'ios', 'https://apps.apple.com/cn/app/velmoria', false],
  ])('%s is %s', (_what, key, url, kept) => {
    const found = validPackages(key as never, platform([{ label: ' 下载 ', url }]), WEB)
    expect(found.length === 1).toBe(kept)
    if (kept) expect(found[0]).toMatchObject({ label: '下载', version: '3.1.0' })
  })

  it('marks local packages and resolves them on the web origin', () => {
    const [local, outside] = validPackages(
      'android',
      platform([
        { label: 'APK', url: '/download/packages/v.apk' },
        { label: 'Mirror', url: 'https://mirror.example/v.apk' },
      ]),
      WEB,
    )
    expect(local).toEqual({
      label: 'APK',
      url: `${WEB}/download/packages/v.apk`,
      version: '3.1.0',
      local: true,
    })
    expect(outside.local).toBe(false)
  })

  it('accepts a local package of the local service, which answers on plain http', () => {
    const found = validPackages(
      'macos',
      platform([{ label: 'DMG', url: '/download/packages/v.dmg' }]),
      'http://127.0.0.1:3000',
    )
    expect(found).toEqual([
      { label: 'DMG', url: 'http://127.0.0.1:3000/download/packages/v.dmg', version: '3.1.0', local: true },
    ])
  })

  it.each([
    ['not published', { published: false, version: '1', packages: [{ label: 'a', url: 'https://x/a.dmg' }] }],
    ['a blank version', platform([{ label: 'a', url: 'https://x/a.dmg' }], { version: '  ' })],
    ['packages not a list', platform([], { packages: {} })],
    ['a blank label', platform([{ label: ' ', url: 'https://x/a.dmg' }])],
    ['an address that is not text', platform([{ label: 'a', url: 7 }])],
  ])('an entry with %s yields nothing', (_what, entry) => {
    expect(validPackages('macos', entry, WEB)).toEqual([])
  })
})

describe('the catalogue', () => {
  it.each([
    ['a body that is not an object', [], 'format'],
    ['schema version 2', { schemaVersion: 2, platforms: {} }, 'format'],
    ['platforms missing', { schemaVersion: 1 }, 'format'],
    ['platforms as a list', { schemaVersion: 1, platforms: [] }, 'format'],
    [
      'a published platform without a valid package',
      { schemaVersion: 1, platforms: { windows: platform([{ label: 'a', url: 'https://x/a.dmg' }]) } },
      'invalid',
    ],
    ['no platform published', { schemaVersion: 1, platforms: {} }, 'ok'],
  ])('with %s reads %s', (_what, body, expected) => {
    expect(reason(body)).toBe(expected)
  })

  it('keeps the valid packages of the four platforms and ignores other keys', () => {
    const catalogue = readCatalogue(
      {
        schemaVersion: 1,
        platforms: {
          windows: platform([
            { label: 'exe', url: 'https://x/a.exe' },
            { label: 'bad', url: 'https://x/a.dmg' },
          ]),
          ios: { published: false },
          linux: platform([{ label: 'x', url: 'https://x/a.AppImage' }]),
        },
      },
      WEB,
    )
    expect(Object.keys(catalogue)).toEqual(['windows'])
    expect(catalogue.windows?.packages.map((item) => item.label)).toEqual(['exe'])
  })
})
