import { flushPromises, mount } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import { until } from '@/testing/until'
import ImprintImages from './ImprintImages.vue'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

let pinia: ReturnType<typeof createPinia>
beforeEach(() => {
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = { id: 1, email: 'a@example.com' }
  auth.token = 'tok'
  URL.createObjectURL = () => 'blob:preview'
  URL.revokeObjectURL = () => {}
})

const file = (name = 'a.png', type = 'image/png', size = 4) =>
  new File([new Uint8Array(size)], name, { type })
const stored = (n: number) => Array.from({ length: n }, (_, i) => `/uploads/images/s${i}.png`)

function mountList(modelValue: string[]) {
  return mount(ImprintImages, {
    props: { modelValue, scopeKey: '1:2026-05-06:composer' },
    global: { plugins: [pinia, i18n] },
  })
}
async function pick(list: ReturnType<typeof mountList>, files: File[]) {
  const input = list.get('input[type=file]')
  Object.defineProperty(input.element, 'files', { value: files, configurable: true })
  await input.trigger('change')
}

describe('the images of a moment', () => {
  it('adding three to eight stored images is refused as a whole and uploads nothing', async () => {
    let uploads = 0
    server.use(http.post('*/upload/image', () => void uploads++))
    const list = mountList(stored(8))
    await pick(list, [file(), file('b.png'), file('c.png')])
    await flushPromises()
    expect(list.get('[role=alert]').text()).toBe('每条随手记最多添加 10 张图片。')
    expect(uploads).toBe(0)
    expect(list.findAll('[data-testid=imprint-upload-item]')).toHaveLength(0)
  })

  it.each([
    [
      'a wrong type',
      [file('a.gif', 'image/gif'), file('b.bmp', 'image/bmp')],
      '支持 JPG、PNG、GIF 和 WebP 图片。',
    ],
    ['an empty file', [file('a.png', 'image/png', 0)], '每张图片需小于或等于 50 MB，且不能为空。'],
  ])('%s is refused before anything uploads', async (_, files, message) => {
    const list = mountList([])
    await pick(list, files)
    expect(list.get('[role=alert]').text()).toBe(message)
  })

  it('a stored upload joins the value, a failed one stays pending until removed, and another account drops the items', async () => {
    let answer = 0
    server.use(
      http.post('*/upload/image', () =>
        ++answer === 1
          ? HttpResponse.json({
              success: true,
              data: { imagePath: '/uploads/images/new.png', originalName: 'a.png' },
            })
          : HttpResponse.json({ success: false }, { status: 500 }),
      ),
    )
    const list = mountList([])
    await pick(list, [file(), file('b.png')])
    await flushPromises()
    await flushPromises()
    expect(list.emitted('update:modelValue')?.[0]).toEqual([['/uploads/images/new.png']])
    expect(list.findAll('[data-testid=imprint-upload-item]')).toHaveLength(1)
    expect(list.get('[role=alert]').text()).toBe('图片上传未完成，请重试或移除失败的图片后再保存。')
    expect(list.emitted('pending')?.at(-1)).toEqual([true])

    useAuthStore().token = 'other-token'
    await flushPromises()
    expect(list.findAll('[data-testid=imprint-upload-item]')).toHaveLength(0)
    expect(list.find('[role=alert]').exists()).toBe(false)
    expect(list.emitted('pending')?.at(-1)).toEqual([false])
  })

  it('a newer record of the same account (a settings save elsewhere) leaves a running upload alone', async () => {
    let answer: (() => void) | undefined
    const held = new Promise<void>((resolve) => (answer = resolve))
    server.use(
      http.post('*/upload/image', async () => {
        await held
        return HttpResponse.json({
          success: true,
          data: { imagePath: '/uploads/images/late.png', originalName: 'a.png' },
        })
      }),
    )
    const list = mountList([])
    await pick(list, [file()])
    await flushPromises()
    const auth = useAuthStore()
    auth.user = { ...auth.user!, nickname: 'renamed' }
    await flushPromises()
    expect(list.findAll('[data-testid=imprint-upload-item]')).toHaveLength(1)
    answer!()
    await until(() => expect(list.emitted('update:modelValue')?.[0]).toEqual([['/uploads/images/late.png']]))
    expect(list.findAll('[data-testid=imprint-upload-item]')).toHaveLength(0)
  })
})
