import type { MessageTree } from '../types'

// Texts of the input assistant 小印: its button, panel, cards and settings switch.
export default {
  assistant: {
    name: '샤오인',
    title: 'AI 입력 도우미',
    open: '샤오인에게 말하기',
    close: '닫기',
    greeting:
      '안녕하세요! 한마디만 하면 타임라인, 할 일 또는 보관함에 기록해 드릴게요. 아래 예시를 누르면 입력란에 채워집니다:',
    examples: {
      done: '이미 한 일 기록（타임라인）',
      todo: '할 일 기록（할 일）',
      idea: '아이디어 메모（보관함）',
      several: '여러 가지를 한 번에',
    },
    tipTag: '태그를 지정하려면 「记到#工作」라고 말하세요. 지정하지 않으면 태그 라이브러리에서 추천합니다',
    tipType: '한 일인지 할 일인지 애매하면 「기록 위치」를 시간 기록과 할 일 중에서 고를 수 있어요',
    thinking: '이해하는 중…',
    unknownFallback:
      '기록할 내용을 찾지 못했어요. 무엇을 몇 시부터 몇 시까지 했는지, 또는 무엇을 할지 말해 주세요.',
    requestFailed: '요청에 실패했습니다',
    failure: {
      failed: '분석에 실패했습니다. 다시 시도하세요',
      timeout: 'AI가 제한 시간 안에 답하지 못했어요(긴 내용이나 복잡한 시간). 다시 시도하면 대개 됩니다.',
    },
    retry: '다시 시도',
    placeholder: '입력하거나 음성으로 한마디…',
    inputLabel: '기록할 말',
    enterToSend: 'Enter로 보내기',
    listening: '듣는 중…',
    send: '보내기',
    voice: {
      start: '음성 입력(클릭하여 시작/중지)',
      stop: '음성 입력 중지',
      unsupported: '음성 입력은 Chrome에서만 지원됩니다',
      denied: '마이크 권한이 거부되었습니다. 브라우저 설정에서 허용하세요',
      failed: '음성 인식 오류입니다. 다시 시도하세요',
    },
    type: {
      record: '시간 기록',
      todo: '할 일',
      inbox: '보관함',
      as: '기록 위치',
    },
    field: {
      start: '시작',
      end: '종료',
      date: '날짜',
      time: '시간',
    },
    needTimeForRecord: '시작과 종료가 없어 시간 기록으로 저장할 수 없습니다',
    newTag: '새',
    removeTag: '{name} 태그 빼기',
    problem: {
      noTime: '이 문장에는 시간 정보가 없어 시간 기록으로 저장할 수 없습니다',
      noContent: '내용이 없어 기록할 수 없습니다',
    },
    confirm: '기록하기',
    cancel: '취소',
    confirmed: '기록됨',
    cancelled: '취소됨',
    target: {
      todo: '할 일',
      inbox: '보관함',
      record: '시간 기록',
    },
    savedTo: '✅ {target}에 기록했습니다',
    saveFailed: '기록 실패: {msg}',
    bulk: {
      counts: '총 {n}건, 확인 대기 {p}건',
      confirmAll: '모두 기록',
      cancelAll: '모두 취소',
      someFailed: '{ok}건 기록, {failed}건 실패. 하나씩 다시 시도할 수 있습니다',
      someSkipped:
        '{ok}건 기록, {skipped}건은 시간이 없어 기록하지 않았습니다. 할 일로 바꾸거나 시간을 보충해 다시 시도하세요',
      allSaved: '✅ {count}건 기록했습니다',
    },
    save: {
      missingTime: '시간 기록에 시작 또는 종료 시간이 없습니다',
      unreadableTime: '시간 형식을 알 수 없습니다: ',
    },
    records: {
      unsupported: '서비스가 아직 홈의 AI 기록을 지원하지 않습니다. 업데이트하고 다시 시작한 뒤 시도하세요',
      timeout: 'AI 분석 시간이 초과되었습니다. 내용을 줄여 다시 시도하세요. 원문과 초안은 그대로 있습니다',
    },
    settings: {
      title: '샤오인 · AI 입력 도우미',
      switch: '모든 페이지 오른쪽 아래에 샤오인 표시',
      hint: '끄면 버튼과 패널이 숨겨집니다. 언제든 여기에서 다시 켤 수 있습니다.',
    },
  },
} satisfies MessageTree
