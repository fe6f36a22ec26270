import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installDesktopAdapter, type AdapterOperations } from './adapter'
import { cleanDocumentHtml } from './cleanDocument'
import { decideAnchor, downloadFileName, saveFilter } from './linkRules'
import { shellOperations } from './shellOperations'
import { until } from '@/testing/until'

const PUBLIC = 'https://velmoria.example'
const BASE = 'http://velmoria.localhost/app'

describe('link rules', () => {
  it.each([
    ['a:b?.csv', 'a_b_.csv'],
    ['', '栗舟导出'],
    [null, '栗舟导出'],
    ['x<y>"|*\\/\u0001.md', 'x_y_______.md'],
    ['长'.repeat(200), '长'.repeat(180)],
  ])('offers %j as %j', (given, offered) => {
    expect(downloadFileName(given)).toBe(offered)
  })

  it.each([
    ['a_b_.csv', { name: 'CSV', extensions: ['csv'] }],
    ['README', { name: 'README', extensions: ['README'] }],
  ])('filters the save dialog of %s', (name, filter) => {
    expect(saveFilter(name)).toEqual(filter)
  })

  const anchor = (href: string, target: string | null = null, download: string | null = null) => ({
    href: new URL(href, BASE).href,
    rawHref: href,
    target,
    download,
  })
  it.each([
    [anchor('/download/windows?x=1#a'), { kind: 'external', address: `${PUBLIC}/download/windows?x=1#a` }],
    [anchor('http://localhost/downloads'), { kind: 'external', address: `${PUBLIC}/downloads` }],
    [anchor('/downloadsx'), null],
    [
      anchor('blob:http://velmoria.localhost/1', null, 'a:b?.csv'),
      { kind: 'download', address: 'blob:http://velmoria.localhost/1', fileName: 'a_b_.csv' },
    ],
    [anchor('HTTPS://example.com/help', '_blank'), { kind: 'external', address: 'https://example.com/help' }],
    [anchor('https://example.com/help'), null],
    [
      anchor('/uploads/images/a.JPG?v=2', '_blank'),
      { kind: 'image', address: 'http://velmoria.localhost/uploads/images/a.JPG?v=2' },
    ],
    [anchor('/uploads/a.pngx', '_blank'), null],
  ])('decides %j as %j', (facts, action) => {
    expect(decideAnchor(facts, BASE, PUBLIC)).toEqual(action)
  })
})

describe('the installed adapter', () => {
  let ops: { [K in keyof AdapterOperations]: ReturnType<typeof vi.fn> }
  let finishSave: () => void
  const revoked: string[] = []
  const nativeRevoke = URL.revokeObjectURL
  const nativeOpen = window.open
  const nativeClick = HTMLAnchorElement.prototype.click
  const nativeDispatch = EventTarget.prototype.dispatchEvent

  beforeEach(() => {
    URL.revokeObjectURL = (address: string) => void revoked.push(address)
    ops = {
      saveDownload: vi.fn(() => new Promise<void>((resolve) => (finishSave = resolve))),
      openExternal: vi.fn(() => Promise.resolve()),
      openImage: vi.fn(() => Promise.resolve()),
      openDocument: vi.fn(() => Promise.resolve()),
      report: vi.fn(),
    }
    installDesktopAdapter(ops as unknown as AdapterOperations, { publicOrigin: PUBLIC })
  })
  afterEach(() => {
    URL.revokeObjectURL = nativeRevoke
    window.open = nativeOpen
    HTMLAnchorElement.prototype.click = nativeClick
    EventTarget.prototype.dispatchEvent = nativeDispatch
    revoked.length = 0
    document.body.replaceChildren()
  })

  it('keeps a blob address alive until the save has ended, then releases it', async () => {
    const link = document.createElement('a')
    link.href = 'blob:http://localhost/42'
    link.download = 'a:b?.csv'
    link.click()
    URL.revokeObjectURL(link.href)
    expect(ops.saveDownload).toHaveBeenCalledWith('blob:http://localhost/42', 'a_b_.csv')
    expect(revoked).toEqual([])
    finishSave()
    await until(() => expect(revoked).toEqual(['blob:http://localhost/42']))
  })

  it('sends a clicked or dispatched outside link to the system browser, and the page stays', () => {
    const link = document.createElement('a')
    link.href = 'https://example.com/guide'
    link.target = '_blank'
    const seen = vi.fn()
    document.body.append(link)
    document.body.addEventListener('click', seen)
    const dispatched = link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
    expect(dispatched).toBe(false)
    expect(ops.openExternal).toHaveBeenCalledWith('https://example.com/guide')
    expect(ops.openExternal).toHaveBeenCalledTimes(1)
    expect(location.href).not.toContain('example.com')
  })

  it('turns a document written into window.open() into a document window, printing when asked', async () => {
    const win = window.open()!
    win.document.write('<html><body><h1>本月待办清单</h1>')
    win.document.writeln('</body></html>')
    win.document.close()
    win.print()
    const preview = window.open('about:blank')!
    preview.document.write('<p>预览</p>')
    preview.document.close()
    const dropped = window.open('')!
    dropped.document.write('<p>x</p>')
    dropped.close()
    dropped.document.close()
    await until(() => expect(ops.openDocument).toHaveBeenCalledTimes(2))
    expect(ops.openDocument).toHaveBeenCalledWith('<html><body><h1>本月待办清单</h1></body></html>\n', true)
    expect(ops.openDocument).toHaveBeenCalledWith('<p>预览</p>', false)
    expect(window.open('https://example.com/x')).toBeNull()
    expect(ops.openExternal).toHaveBeenCalledWith('https://example.com/x')
  })
})

describe('documents and failures', () => {
  it('removes scripts, frames, handlers and script addresses and keeps the whole document with its styles', () => {
    const cleaned = cleanDocumentHtml(
      '<html><head><title>清单</title><style>td{color:red}</style><base href="https://x.example/"><script>alert(1)</script></head>' +
        '<body onload="x()"><iframe srcdoc="<b>x</b>"></iframe><object data="a"></object><embed src="b">' +
        '<a href="javascript:alert(1)">a</a><img src="x" onerror="y()"><table><tr><td>写周报</td></tr></table></body></html>',
    )
    expect(cleaned).toContain('<style>td{color:red}</style>')
    expect(cleaned).toContain('<td>写周报</td>')
    for (const gone of [
      '<script',
      'alert',
      '<iframe',
      'srcdoc',
      '<object',
      '<embed',
      '<base',
      'onload',
      'onerror',
    ])
      expect(cleaned).not.toContain(gone)
  })

  it('reports a failed download in the native dialog and does not save', async () => {
    const invoke = vi.fn(() => Promise.resolve(null))
    const ops = shellOperations(
      { invoke },
      (html) => Promise.resolve(html),
      () => Promise.resolve(new Response('', { status: 404 })),
    )
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    await ops.saveDownload('/x.csv', 'x.csv').catch(ops.report)
    expect(invoke).toHaveBeenCalledTimes(1)
    expect(invoke).toHaveBeenCalledWith('dialog:message', {
      title: '栗舟',
      kind: 'error',
      message: '操作未完成：下载失败（404）',
    })
    expect(logged).toHaveBeenCalled()
  })

  it('saves the fetched bytes only to the path chosen in the save dialog, and nothing when cancelled', async () => {
    for (const chosen of ['/home/u/x.csv', null]) {
      const invoke = vi.fn((command: string) => Promise.resolve(command === 'dialog:save' ? chosen : null))
      const ops = shellOperations(
        { invoke },
        (html) => Promise.resolve(html),
        () => Promise.resolve(new Response(new Uint8Array([0, 255, 10]))),
      )
      await ops.saveDownload('blob:x', 'x.csv')
      expect(invoke).toHaveBeenNthCalledWith(1, 'dialog:save', {
        title: '保存文件',
        defaultPath: 'x.csv',
        filters: [{ name: 'CSV', extensions: ['csv'] }],
      })
      if (chosen) expect(invoke).toHaveBeenLastCalledWith('save_file', { path: chosen, bytes: [0, 255, 10] })
      else expect(invoke).toHaveBeenCalledTimes(1)
    }
  })
})
