import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { apiEnvironment } from './apiEnvironment'
import { getFullUrl } from './assetUrl'

beforeEach(() => localStorage.clear())

describe('getFullUrl with the hosted service', () => {
  it.each([
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['http://192.168.1.20:3000/uploads/a.png', 'https://velmoria.example/uploads/a.png'],
    ['/uploads/a.png', 'https://velmoria.example/uploads/a.png'],
    ['https://localhost:8443/avatars/u1.png', 'https://velmoria.example/avatars/u1.png'],
    ['/avatars/default/3.png', 'https://velmoria.example/avatars/default/3.png'],
    ['http://cdn.example.org/x.png', 'https://cdn.example.org/x.png'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['images/relative.png', 'images/relative.png'],
  ])('%j → %j', (reference, expected) => {
    expect(getFullUrl(reference)).toBe(expected)
  })
})

describe('getFullUrl with the local service', () => {
  beforeEach(() => localStorage.setItem('api_environment', 'local'))

  it.each([
    ['/uploads/images/a.png', 'http://127.0.0.1:3000/uploads/images/a.png'],
    ['/avatars/u1.png', 'http://127.0.0.1:3000/avatars/u1.png'],
    ['http://127.0.0.1:3000/uploads/a.png', 'http://127.0.0.1:3000/uploads/a.png'],
    ['http://localhost:3000/uploads/a.png', 'http://127.0.0.1:3000/uploads/a.png'],
    ['http://cdn.example.org/x.png', 'https://cdn.example.org/x.png'],
    ['data:image/svg+xml,abc', 'data:image/svg+xml,abc'],
  ])('%j → %j', (reference, expected) => {
    expect(getFullUrl(reference)).toBe(expected)
  })
})

describe('apiEnvironment', () => {
  it.each([
    [null, 'auto', 'https://velmoria.example/api', 'https://velmoria.example'],
    ['auto', 'auto', 'https://velmoria.example/api', 'https://velmoria.example'],
    ['staging', 'staging', 'https://velmoria.example/api', 'https://velmoria.example'],
    ['local', 'local', 'http://127.0.0.1:3000/api', 'http://127.0.0.1:3000'],
  ])('stored %j reads as %j with base %s', (stored, environment, apiUrl, serverUrl) => {
    if (stored !== null) localStorage.setItem('api_environment', stored)
    expect(apiEnvironment.getCurrentEnvironment()).toBe(environment)
    expect(apiEnvironment.getCurrentApiUrl()).toBe(apiUrl)
    expect(apiEnvironment.getServerBaseUrl()).toBe(serverUrl)
  })
})

describe('on a page the service served itself', () => {
  let marker: HTMLMetaElement
  beforeEach(() => {
    marker = document.createElement('meta')
    marker.name = 'velmoria-api'
    marker.content = 'same-origin'
    document.head.append(marker)
  })
  afterEach(() => marker.remove())

  it.each([null, 'auto', 'local'])('calls /api on its own origin with the environment %j', (stored) => {
    if (stored !== null) localStorage.setItem('api_environment', stored)
    expect(apiEnvironment.getCurrentApiUrl()).toBe(`${location.origin}/api`)
    expect(apiEnvironment.getServerBaseUrl()).toBe(location.origin)
  })

  it.each([
    ['/uploads/images/a.png', `${location.origin}/uploads/images/a.png`],
    ['http://127.0.0.1:3000/avatars/u1.png', `${location.origin}/avatars/u1.png`],
    ['http://cdn.example.org/x.png', 'https://cdn.example.org/x.png'],
  ])('resolves %j against its own origin', (reference, expected) => {
    expect(getFullUrl(reference)).toBe(expected)
  })

  it('ignores a marker with another value', () => {
    marker.content = 'remote'
    expect(apiEnvironment.getCurrentApiUrl()).toBe('https://velmoria.example/api')
  })
})
