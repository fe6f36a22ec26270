import { describe, expect, it } from 'vitest'
import type { Todo } from '@/todos/types'
import type { WidgetDay } from './widgetLoad'
import { WidgetRequestError } from './widgetLoad'
import { createWidgetSync, type WidgetState } from './widgetSync'

const texts = { expired: 'EXPIRED', failed: 'FAILED', recordsUnavailable: 'NO RECORDS' }

function todo(id: number): Todo {
  return { id, title: `t${id}`, status: 'pending' }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok
    reject = fail
  })
  return { promise, resolve, reject }
}

function setup() {
  const world = { identity: '["tok-a","local"]', today: '2026-05-03' }
  const loads: Array<
    { identity: string; date: string; signal: AbortSignal } & ReturnType<typeof deferred<WidgetDay>>
  > = []
  const published: WidgetState[] = []
  const sync = createWidgetSync({
    readIdentity: () => world.identity,
    today: () => world.today,
    load: (identity, date, signal) => {
      const pending = deferred<WidgetDay>()
      loads.push({ identity, date, signal, ...pending })
      return pending.promise
    },
    publish: (state) => published.push(state),
    texts: () => texts,
    now: () => new Date(2026, 4, 3, 9, 30),
  })
  const last = () => published[published.length - 1]
  return { world, loads, published, sync, last }
}

const day = (ids: number[], recordsFailed = false): WidgetDay => ({
  todos: ids.map(todo),
  records: [],
  recordsFailed,
})

describe('widget synchronizer', () => {
  it('shows a successful load and keeps it when a later refresh fails', async () => {
    const { loads, sync, last } = setup()
    const first = sync.refresh()
    expect(last().loading).toBe(true)
    loads[0].resolve(day([1, 2]))
    await first
    expect(last()).toMatchObject({ loading: false, error: '', loggedIn: true, date: '2026-05-03' })
    expect(last().todos.map((entry) => entry.id)).toEqual([1, 2])
    expect(last().updatedAt).toEqual(new Date(2026, 4, 3, 9, 30))

    const second = sync.refresh()
    loads[1].reject(new WidgetRequestError('HTTP 500', 500))
    await second
    expect(last()).toMatchObject({ error: 'FAILED', expired: false, loading: false })
    expect(last().todos.map((entry) => entry.id)).toEqual([1, 2])
  })

  it('a refused token empties the panel and marks it expired', async () => {
    const { loads, sync, last } = setup()
    const first = sync.refresh()
    loads[0].resolve(day([1]))
    await first
    const second = sync.refresh()
    loads[1].reject(new WidgetRequestError('HTTP 401', 401))
    await second
    expect(last()).toMatchObject({ expired: true, error: 'EXPIRED', todos: [], updatedAt: null })
  })

  it('an answer that arrives after the token changed is never shown', async () => {
    const { world, loads, sync, last } = setup()
    const first = sync.refresh()
    world.identity = '["tok-b","local"]'
    expect(sync.sync()).toBe('["tok-b","local"]')
    expect(loads[0].signal.aborted).toBe(true)
    expect(last()).toMatchObject({ todos: [], loading: false, loggedIn: true })
    loads[0].resolve(day([99]))
    await first
    expect(last().todos).toEqual([])
  })

  it('an older refresh answering after a newer one is dropped', async () => {
    const { loads, sync, last } = setup()
    const older = sync.refresh()
    const newer = sync.refresh()
    loads[1].resolve(day([2]))
    await newer
    loads[0].resolve(day([1]))
    await older
    expect(last().todos.map((entry) => entry.id)).toEqual([2])
  })

  it('a new day empties the panel at once and loads the new day', async () => {
    const { world, loads, sync, last } = setup()
    const first = sync.refresh()
    loads[0].resolve(day([1]))
    await first
    world.today = '2026-05-04'
    const next = sync.refresh()
    expect(last()).toMatchObject({ date: '2026-05-04', todos: [], loading: true })
    expect(loads[1].date).toBe('2026-05-04')
    loads[1].resolve(day([5], true))
    await next
    expect(last()).toMatchObject({ recordsError: 'NO RECORDS' })
  })

  it('signed out, it publishes the empty signed-out record and asks nothing', async () => {
    const { world, loads, sync, last } = setup()
    world.identity = ''
    await sync.refresh()
    expect(loads).toHaveLength(0)
    expect(last()).toMatchObject({ loggedIn: false, todos: [], loading: false })
  })

  it('after dispose nothing is published and the request in flight is aborted', async () => {
    const { loads, sync, published } = setup()
    const pending = sync.refresh()
    const count = published.length
    sync.dispose()
    expect(loads[0].signal.aborted).toBe(true)
    loads[0].resolve(day([1]))
    await pending
    await sync.refresh()
    expect(published).toHaveLength(count)
  })
})
